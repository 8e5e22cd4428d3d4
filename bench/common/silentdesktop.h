#pragma once

#include "desktop/desktopactions.h"

// A desktop that opens nothing and answers every request with success, so a
// benchmark measures the views alone.
class SilentDesktop : public DesktopActions
{
public:
    TerminalOpening openInTerminal(const QString &, const QString &, const QString &) override { return {}; }
    bool reveal(const QString &) override { return true; }
    bool openWorkspace(const Workspace &) override { return true; }
    bool activateTerminal() override { return true; }
    bool openUrl(const QUrl &) override { return true; }
    void copyText(const QString &) override {}
    void beep() override {}
    std::optional<QString> chooseFolder(QWidget *, const QString &, const QString &) override { return {}; }
    std::optional<QString> chooseSaveFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
};
