#pragma once

#include "core/agentsession.h"
#include "core/hiddencharacters.h"
#include "core/permissionrequest.h"

#include <QList>
#include <QString>

#include <optional>

// The texts the session and permission cards show, as pure functions of the
// values they show.
namespace SessionTexts {

constexpr int kTitleLength = 48;
constexpr int kPromptLength = 140;
constexpr int kMessageLength = 220;
constexpr int kPermissionTitleLength = 40;

// The title, cut to 48 characters.
QString title(const QString &title);
// A prompt or message on at most two lines: line feeds as spaces, trimmed,
// cut to limit characters.
QString cleaned(const QString &text, int limit);
// The agent's last message as a card shows it: its inline Markdown read
// (no "`" or "**" marks, a link as its text), then cleaned to kMessageLength.
QString lastMessage(const QString &text);
// What the agent does now: its tool (a command without its leading "$ "),
// else "Thinking…" while working, else "—".
QString activity(const AgentSession &session);
// The notch card's status word: "Running" while working, else the word
// the dashboard shows.
QString statusWord(SessionStatus status);

// Who asks: the session's title (cut to 40) when the store knows the
// session, else the name of the prompt's folder.
QString permissionLabel(const PermissionRequest &request, const QList<AgentSession> &sessions);
// "PERMISSION PENDING · BASH"
QString permissionHeadline(const QString &toolName);
// The dashboard's prompt row: "<folder> · <tool>", the tool alone when the
// prompt has no folder.
QString permissionRowHeadline(const PermissionRequest &request);
// The whole text the answer applies to ("$ " and the full command, the tool
// and the full path, pattern or address), never a shortened label.
QString permissionText(const PermissionRequest &request);

// How long a text is that the card shows only in part: "5,242,880 characters in all".
QString lengthNote(qsizetype characters);

// The text with every hidden character (HiddenCharacters::isMarked: control
// and format characters, default-ignorable ones, the line and paragraph
// separators) shown as its code point ("<U+001B>", "<U+202E>", "<U+FE0F>"),
// and so every combining mark past the third on one character (a stack of
// them can hide the line above), so that what the user reads is what runs.
// marks, when given, receives where the marks are in the result.
QString visibleMarks(const QString &text, HiddenCharacters::Spans *marks = nullptr);

// Combining marks on one character shown as themselves; those past them are
// marked or folded.
constexpr qsizetype kCombiningShown = 3;

} // namespace SessionTexts
