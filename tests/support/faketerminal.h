/*
 * Stands in for a real terminal without launching one: flags set by the test decide the answers,
 * and the calls are kept for checking.
 */
#pragma once

#include "platform/terminallauncher.h"

#include <QList>
#include <QRect>
#include <QString>

#include <optional>
#include <utility>

// A terminal that records the scripts it was asked to open, with their frames.
class FakeTerminal : public TerminalLauncher
{
public:
    bool geometry = true;
    bool succeeds = true;
    int activations = 0;
    // Holds attempts, not successes: a call answered with noTerminal is listed too, and frames are
    // kept even while geometry is false.
    QList<std::pair<QString, std::optional<QRect>>> opened;

    bool takesGeometry() const override { return geometry; }
    TerminalOpening open(const QString &script, const std::optional<QRect> &frame) override
    {
        opened.append({script, frame});
        return succeeds ? TerminalOpening{} : TerminalOpening{TerminalOpening::Problem::noTerminal, {}};
    }
    bool activate() override
    {
        ++activations;
        return true;
    }
};
