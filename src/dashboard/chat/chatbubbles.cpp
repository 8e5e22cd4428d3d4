#include "dashboard/chat/chatbubbles.h"

#include "core/inlinemarkdown.h"
#include "desktop/desktopactions.h"
#include "store/sessionsfigures.h"
#include "theme/ds.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>

#include <cmath>

namespace {
constexpr int kUserLead = 120;
constexpr qreal kTextSize = 14;
constexpr qreal kToolsSize = 11.5;
constexpr qreal kChevron = 9;
constexpr int kToolsSpacing = 4;
constexpr int kBubbleChrome = 2 * 13 + 2 + 4; // padding, border and a little slack
constexpr int kBubbleReadingWidth = 560;

QString cssColor(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}
}

namespace ChatBubbles {

QString assistantHtml(const QString &text)
{
    return QStringLiteral("<div style=\"white-space: pre-wrap\">") + InlineMarkdown::toHtml(text)
        + QStringLiteral("</div>");
}

QWidget *make(const ChatEntry &entry, DesktopActions &desktop, QWidget *parent)
{
    switch (entry.role) {
    case ChatEntry::Role::user: {
        auto *row = new QWidget(parent);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(kUserLead, 0, 0, 0);
        layout->setSpacing(0);
        layout->addStretch();
        auto *bubble = new QLabel(SessionsFigures::bubbleText(entry.text));
        bubble->setObjectName(QStringLiteral("userBubble"));
        bubble->setTextFormat(Qt::PlainText);
        bubble->setWordWrap(true);
        bubble->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        bubble->setFont(ThemeFont::system(kTextSize));
        bubble->setStyleSheet(QStringLiteral("QLabel#userBubble { background: %1; border: 1px solid %2; "
                                             "border-radius: 14px; padding: 8px 13px; color: %3; }")
                                  .arg(cssColor(DS::cardOuter()), cssColor(DS::border()), cssColor(DS::text())));
        // A wrapping label asks for a narrow width: give it its text's width, up to a line of reading.
        // (fractional advances, rounded up: a line one pixel short would wrap its last word)
        const QFontMetricsF metrics(bubble->font());
        qreal widest = 0;
        for (const QString &line : bubble->text().split(u'\n'))
            widest = qMax(widest, metrics.horizontalAdvance(line));
        bubble->setMinimumWidth(qMin(int(std::ceil(widest)) + 1 + kBubbleChrome, kBubbleReadingWidth));
        layout->addWidget(bubble);
        return row;
    }
    case ChatEntry::Role::assistant: {
        auto *label = new QLabel(parent);
        label->setObjectName(QStringLiteral("assistantText"));
        label->setTextFormat(Qt::RichText);
        label->setText(assistantHtml(entry.text));
        label->setWordWrap(true);
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                       | Qt::LinksAccessibleByMouse);
        label->setFont(ThemeFont::system(kTextSize));
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        QObject::connect(label, &QLabel::linkActivated, label, [&desktop](const QString &link) {
            if (InlineMarkdown::isLinkable(link))
                desktop.openUrl(QUrl(link));
        });
        return label;
    }
    case ChatEntry::Role::tools: {
        auto *row = new QWidget(parent);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(kToolsSpacing);
        auto *text = new QLabel(QStringLiteral("TOOLS ") + entry.text);
        text->setObjectName(QStringLiteral("toolsText"));
        text->setTextFormat(Qt::PlainText);
        text->setFont(ThemeFont::mono(kToolsSize, QFont::DemiBold));
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, DS::faint());
        text->setPalette(palette);
        layout->addWidget(text);
        layout->addWidget(new SymbolView(QStringLiteral("chevron.right"), kChevron, DS::faint()));
        layout->addStretch();
        return row;
    }
    }
    return new QWidget(parent);
}

} // namespace ChatBubbles
