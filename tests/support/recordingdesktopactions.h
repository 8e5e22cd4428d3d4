#pragma once

#include "desktop/desktopactions.h"

#include <QList>
#include <QStringList>
#include <QUuid>

#include <optional>

// One call a view made on the desktop: the action's name and its arguments
// as text (a workspace by its id and name, an address as its full text).
struct DesktopCall
{
    QString action;
    QStringList arguments;
    bool operator==(const DesktopCall &) const = default;
};

inline char *toString(const DesktopCall &call)
{
    return qstrdup(qPrintable(call.action + "(" + call.arguments.join(", ") + ")"));
}

// Records every call with its arguments and answers what the test set, so a
// test sees what a click did without touching the real desktop. Header-only:
// tests that use it link tarnwick_desktop themselves.
class RecordingDesktopActions : public DesktopActions
{
public:
    QList<DesktopCall> calls;
    bool succeeds = true;                 // the answer of the actions that can fail
    TerminalOpening::Problem terminalProblem = TerminalOpening::Problem::noTerminal; // when not
    std::optional<QString> chosenFolder;  // what chooseFolder answers
    std::optional<QString> chosenSaveFile; // what chooseSaveFile answers

    TerminalOpening openInTerminal(const QString &command, const QString &directory, const QString &title) override
    {
        if (record("openInTerminal", {command, directory, title}))
            return {};
        return {terminalProblem, terminalProblem == TerminalOpening::Problem::notStarted ? "/usr/bin/xterm" : ""};
    }
    bool reveal(const QString &path) override { return record("reveal", {path}); }
    bool openWorkspace(const Workspace &workspace) override
    {
        return record("openWorkspace", {workspace.id.toString(QUuid::WithoutBraces).toUpper(), workspace.name});
    }
    bool activateTerminal() override { return record("activateTerminal", {}); }
    bool openUrl(const QUrl &url) override { return record("openUrl", {url.toString()}); }
    void copyText(const QString &text) override { record("copyText", {text}); }
    void beep() override { record("beep", {}); }
    std::optional<QString> chooseFolder(QWidget *, const QString &title, const QString &folder) override
    {
        record("chooseFolder", {title, folder});
        return chosenFolder;
    }
    std::optional<QString> chooseSaveFile(QWidget *, const QString &title, const QString &proposedPath,
                                          const QString &filter) override
    {
        record("chooseSaveFile", {title, proposedPath, filter});
        return chosenSaveFile;
    }

private:
    bool record(const char *action, const QStringList &arguments)
    {
        calls.append({QString::fromLatin1(action), arguments});
        return succeeds;
    }
};
