#include "theme/plaindescriptions.h"

#include "core/textutil.h"
#include "theme/accessiblefactory.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QWidget>

namespace {

// The description this filter gave the widget, so it replaces only its own.
const char *const kGivenProperty = "descriptionFromToolTip";

class ToolTipDescriptions : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTipChange && watched->isWidgetType()) {
            // Looked at now, and again once the code that set the tooltip
            // has run on: it often names the widget just after.
            QPointer<QWidget> widget = static_cast<QWidget *>(watched);
            describe(widget);
            QMetaObject::invokeMethod(this, [widget] {
                if (widget)
                    describe(widget);
            }, Qt::QueuedConnection);
        }
        return false;
    }

public:
    static void describe(QWidget *widget)
    {
        const QString given = widget->property(kGivenProperty).toString();
        if (widget->accessibleDescription() != given)
            return; // a description of the widget's own
        const QString tip = widget->toolTip();
        const QString plain = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
        QString description = TextUtil::withoutIsolates(plain).trimmed();
        // A tooltip that only says the name again tells a reader nothing new.
        // Only our own interfaces keep an empty description empty: Qt's read
        // the tooltip, markup and all, in its place, so those keep its plain text.
        if (PlainDescriptions::repeatsName(widget, description) && AccessibleFactory::claimantOf(widget))
            description.clear();
        widget->setProperty(kGivenProperty, description);
        widget->setAccessibleDescription(description);
    }
};

} // namespace

namespace PlainDescriptions {

QString spokenName(QWidget *widget)
{
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(widget);
    return element ? TextUtil::withoutIsolates(element->text(QAccessible::Name)).trimmed() : QString();
}

bool repeatsName(QWidget *widget, const QString &description)
{
    // The name itself, or its first part ("Open Terminal here" of "Open
    // Terminal here, atlas"): a reader has just said it.
    const QString said = description.trimmed();
    const QString name = spokenName(widget);
    return said.compare(name, Qt::CaseInsensitive) == 0
        || (!said.isEmpty() && name.startsWith(said + QStringLiteral(", "), Qt::CaseInsensitive));
}

void setOwn(QWidget *widget, const QString &description)
{
    widget->setAccessibleDescription(repeatsName(widget, description) ? QString() : description);
}

void install()
{
    static const bool installed = [] {
        qApp->installEventFilter(new ToolTipDescriptions(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace PlainDescriptions
