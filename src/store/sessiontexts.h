#pragma once

#include "core/agentsession.h"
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

// Control characters (all but line feed and tab, a carriage return too),
// invisible format characters (bidi controls, zero widths, joiners, the byte
// order mark) and the line and paragraph separators made visible, so that
// what the user reads is what runs, each as its code point: "<U+001B>",
// "<U+202E>", "<U+200B>".
QString visibleMarks(const QString &text);
// Whether visibleMarks marks the character, and its mark.
bool isMarked(char32_t c);
QString mark(char32_t c);
// The code point at i (a lone surrogate as itself).
char32_t codePointAt(const QString &text, qsizetype i);

} // namespace SessionTexts
