#pragma once

#include "core/chatentry.h"

#include <QWidget>

class DesktopActions;

// The view of one conversation entry: the user's message as a plain-text
// bubble at the trailing edge, the agent's answer as full-width text with
// inline Markdown, a run of tool calls as one "TOOLS n" line. Links open only
// through the desktop and only for web and mail addresses.
namespace ChatBubbles {

QWidget *make(const ChatEntry &entry, DesktopActions &desktop, QWidget *parent = nullptr);

// The rich text an assistant label shows for text.
QString assistantHtml(const QString &text);

}
