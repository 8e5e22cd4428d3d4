#pragma once

#include "core/chatentry.h"

#include <QMargins>
#include <QWidget>

#include <functional>

class DesktopActions;

// The view of one conversation entry: the user's message as a plain-text
// bubble at the trailing edge, the agent's answer as full-width text with
// inline Markdown, a run of tool calls as one "TOOLS n" line. Links open only
// through the desktop and only for web and mail addresses.
namespace ChatBubbles {

// An answer longer than kLongAnswerChars shows about kPieceChars at a time
// (a piece of text without spaces costs several milliseconds to lay out), so
// no bubble holds the GUI thread for a frame; its Markdown is read a piece at
// a time, the pieces ending at paragraph ends where the answer has them.
constexpr qsizetype kLongAnswerChars = 8000;
constexpr qsizetype kPieceChars = 2000;

// The room a message keeps around its text, inside its own edge, for the
// keyboard's focus ring: the ring is drawn along the edge and never over a
// letter. The list keeps the text where it would be without it.
constexpr QMargins kRingRoom{8, 5, 8, 5};

// Hears, after a link was followed, why it did not open (or the empty text).
using Tell = std::function<void(const QString &why)>;

// Screen readers read each entry as one message named with its speaker:
// "You: …", or the agent's name ("Claude: …").
QWidget *make(const ChatEntry &entry, DesktopActions &desktop, QWidget *parent = nullptr,
              const QString &agentName = QStringLiteral("Claude"), const Tell &tell = {});
// The element of a bubble that make() named: the one the arrow keys reach.
QWidget *message(QWidget *bubble);

// A long answer's "Show more" button, which follows its message's links in
// the Tab order; null for other messages. And the message of such a button.
QWidget *moreButton(QWidget *message);
QWidget *messageOfMoreButton(QWidget *button);

// The rich text an assistant label shows for text.
QString assistantHtml(const QString &text);

}
