/*
 * Turns one conversation entry into a widget, by its role, and finds the parts of that widget
 * again later. make() marks the element that carries the message with a dynamic property and an
 * accessible name; message() looks for that mark, since the element may sit inside a row or a
 * LongText. Copying and link opening go through the DesktopActions reference that the handlers
 * capture, so it must outlive the bubbles.
 */
#include "dashboard/chat/chatbubbles.h"

#include "commands/desktopcommands.h"
#include "core/inlinemarkdown.h"
#include "core/textutil.h"
#include "dashboard/chat/chattext.h"
#include "dashboard/chat/longtext.h"
#include "desktop/desktopactions.h"
#include "store/sessionsfigures.h"
#include "theme/ds.h"
#include "theme/plainlabel.h"
#include "theme/styledbutton.h"
#include "theme/symbolview.h"
#include "theme/themefont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>

namespace {
// --- style
constexpr int kUserLead = 120;
constexpr qreal kTextSize = 14;
constexpr qreal kToolsSize = 11.5;
constexpr qreal kChevron = 9;
constexpr int kToolsSpacing = 4;
constexpr int kBubbleRadius = 14;
constexpr QMargins kBubblePadding{13, 8, 13, 8};
constexpr int kBubbleReadingWidth = 560;

const char *const kMessageProperty = "chatMessage";

// Marks the element screen readers read as the message, named with its speaker.
void nameMessage(QWidget *element, const QString &speaker, const QString &text)
{
    // message() finds the element by this property. Click focus keeps it out of Qt's own Tab order
    // while still letting a click or setFocus() reach it.
    element->setProperty(kMessageProperty, true);
    element->setFocusPolicy(Qt::ClickFocus);
    element->setAccessibleName(speaker + QStringLiteral(": ") + TextUtil::withoutIsolates(text));
}

// A text keeps its speaker in its name as it grows.
void nameMessage(ChatText *element, const QString &speaker)
{
    element->setProperty(kMessageProperty, true);
    element->setFocusPolicy(Qt::ClickFocus);
    element->setSpeaker(speaker);
}
} // namespace

namespace {

// Shared by short answers and by the pieces of long ones, so both look alike and treat links and
// copying the same way. Naming the speaker is left to the caller.
ChatText *answerText(const QString &text, ChatText::Format format, DesktopActions &desktop,
                     const ChatBubbles::Tell &tell, QWidget *parent = nullptr)
{
    auto *label = new ChatText(text, format, parent);
    label->setObjectName(QStringLiteral("assistantText"));
    label->setFont(ThemeFont::system(kTextSize));
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // No fill, no border and no corner radius: of the bubble only the room for the focus ring
    // remains.
    label->setBubble({QColor(), QColor(), 0, ChatBubbles::kRingRoom});
    QObject::connect(label, &ChatText::linkActivated, label, [&desktop, tell](const QString &link) {
        // A link of another kind ends here without a word to tell.
        if (!InlineMarkdown::isLinkable(link))
            return;
        const QString why = DesktopCommands::openLink(desktop, QUrl(link));
        // An empty std::function throws when called, and make() defaults tell to one.
        if (tell)
            tell(why);
    });
    QObject::connect(label, &ChatText::copyRequested, label, [&desktop](const QString &copied) {
        desktop.copyText(copied);
    });
    return label;
}

} // namespace

namespace ChatBubbles {

QString assistantHtml(const QString &text)
{
    // HTML would otherwise fold line breaks and runs of spaces; pre-wrap keeps them and still
    // wraps long lines.
    return QStringLiteral("<div style=\"white-space: pre-wrap\">") + InlineMarkdown::toHtml(text)
        + QStringLiteral("</div>");
}

QWidget *message(QWidget *bubble)
{
    // A short answer is its own message, and null comes back as null.
    if (!bubble || bubble->property(kMessageProperty).toBool())
        return bubble;
    // The search covers all descendants, as user and tools messages sit inside a row. If nothing
    // is marked, the bubble itself is returned.
    for (QWidget *child : bubble->findChildren<QWidget *>()) {
        if (child->property(kMessageProperty).toBool())
            return child;
    }
    return bubble;
}

QWidget *moreButton(QWidget *message)
{
    // Relies on the shown text being a direct child of its LongText; a widget put between them
    // would make this return null.
    auto *pieces = message ? qobject_cast<LongText *>(message->parentWidget()) : nullptr;
    return pieces && pieces->shownText() == message ? pieces->moreButton() : nullptr;
}

QWidget *messageOfMoreButton(QWidget *button)
{
    auto *pieces = button ? qobject_cast<LongText *>(button->parentWidget()) : nullptr;
    // The reverse of moreButton(), with the same reliance on the parent. Comparing the button
    // keeps other children of a LongText from matching.
    return pieces && pieces->moreButton() == button ? pieces->shownText() : nullptr;
}

QWidget *make(const ChatEntry &entry, DesktopActions &desktop, QWidget *parent, const QString &agentName,
              const Tell &tell)
{
    switch (entry.role) {
    case ChatEntry::Role::user: {
        auto *row = new QWidget(parent);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(kUserLead, 0, kRingRoom.right(), 0);
        layout->setSpacing(0);
        // The stretch takes the spare width and so pushes the bubble to the trailing edge.
        layout->addStretch();
        auto *bubble = new ChatText(SessionsFigures::bubbleText(entry.text), ChatText::Format::plain);
        bubble->setObjectName(QStringLiteral("userBubble"));
        bubble->setFont(ThemeFont::system(kTextSize));
        bubble->setColor(DS::text());
        bubble->setBubble({DS::cardOuter(), DS::border(), kBubbleRadius, kBubblePadding});
        bubble->setProperty("focusRingRadius", kBubbleRadius); // the ring follows the bubble's corners
        // As wide as its text, up to a line of reading.
        bubble->setMaximumTextWidth(kBubbleReadingWidth);
        QObject::connect(bubble, &ChatText::copyRequested, bubble, [&desktop](const QString &text) {
            desktop.copyText(text);
        });
        nameMessage(bubble, QStringLiteral("You"));
        layout->addWidget(bubble);
        return row;
    }
    case ChatEntry::Role::assistant: {
        // A long answer shows a piece at a time: its cost on the GUI thread stays bounded.
        if (entry.text.size() > kLongAnswerChars) {
            // Taken from 8001 characters on; an answer of exactly 8000 is still built whole below.
            // LongText gets both a maker for a text widget and the plain conversion to HTML, so
            // each piece is wrapped by assistantHtml() on its own.
            auto *pieces = new LongText(
                entry.text, kPieceChars,
                [&desktop, tell](const QString &piece) {
                    return answerText(assistantHtml(piece), ChatText::Format::html, desktop, tell);
                },
                &assistantHtml, parent);
            pieces->setObjectName(QStringLiteral("longAnswer"));
            // The text shown so far is the message: its links are reached as a short answer's are.
            nameMessage(pieces->shownText(), agentName);
            return pieces;
        }
        ChatText *answer = answerText(assistantHtml(entry.text), ChatText::Format::html, desktop, tell, parent);
        nameMessage(answer, agentName);
        return answer;
    }
    case ChatEntry::Role::tools: {
        auto *row = new QWidget(parent);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(kToolsSpacing);
        QLabel *text =
            plainLabel(QStringLiteral("TOOLS ") + entry.text, ThemeFont::mono(kToolsSize, QFont::DemiBold), DS::faint());
        text->setObjectName(QStringLiteral("toolsText"));
        text->setContentsMargins(kRingRoom);
        // The spoken name differs from the label: for an entry text of "3" the line shows "TOOLS
        // 3" and is named "Claude: tools 3" under the default agent name.
        nameMessage(text, agentName, QStringLiteral("tools ") + entry.text);
        layout->addWidget(text);
        layout->addWidget(new SymbolView(QStringLiteral("chevron.right"), kChevron, DS::faint()));
        layout->addStretch();
        return row;
    }
    }
    // Reached only by a role outside the cases above; callers still get a widget they can insert.
    return new QWidget(parent);
}

} // namespace ChatBubbles
