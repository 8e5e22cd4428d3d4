#include "theme/plaindescriptions.h"

#include "core/textutil.h"

#include <QApplication>
#include <QEvent>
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
        if (event->type() == QEvent::ToolTipChange && watched->isWidgetType())
            describe(static_cast<QWidget *>(watched));
        return false;
    }

private:
    static void describe(QWidget *widget)
    {
        const QString given = widget->property(kGivenProperty).toString();
        if (widget->accessibleDescription() != given)
            return; // a description of the widget's own
        const QString tip = widget->toolTip();
        const QString plain = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
        const QString description = TextUtil::withoutIsolates(plain).trimmed();
        widget->setProperty(kGivenProperty, description);
        widget->setAccessibleDescription(description);
    }
};

} // namespace

namespace PlainDescriptions {

void install()
{
    static const bool installed = [] {
        qApp->installEventFilter(new ToolTipDescriptions(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace PlainDescriptions
