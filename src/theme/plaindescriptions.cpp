#include "theme/plaindescriptions.h"

#include "core/textutil.h"
#include "theme/accessiblefactory.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QWidget>

#include <algorithm>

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
    return onlyWordsOf(spokenName(widget), description);
}

bool onlyWordsOf(const QString &name, const QString &description)
{
    // The name again, its first part ("Open Terminal here" of "Open Terminal
    // here, atlas") or its words in short ("Open in browser" of "Open :5173
    // (vite) in browser"): a reader has just said all of it.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression brackets(QStringLiteral("^[(\\[]+|[,.;:)\\]]+$"));
    const auto words = [](const QString &text) {
        QStringList found;
        for (const QString &word : text.toCaseFolded().split(blanks, Qt::SkipEmptyParts)) {
            const QString bare = QString(word).remove(brackets);
            if (!bare.isEmpty())
                found.append(bare);
        }
        return found;
    };
    const QStringList said = words(TextUtil::withoutIsolates(description));
    if (said.isEmpty())
        return description.trimmed().isEmpty() && name.trimmed().isEmpty();
    const QStringList named = words(TextUtil::withoutIsolates(name));
    return std::all_of(said.cbegin(), said.cend(), [&named](const QString &word) { return named.contains(word); });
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
