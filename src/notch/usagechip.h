#pragma once

#include "core/agentkind.h"

#include <QWidget>

#include <optional>

// One usage chip of the notch header: an agent icon (or a symbol), a label
// and a whole percentage on a faint capsule, orange from the warning
// threshold on; its figures roll when they change. It repaints only when what
// it shows changes.
class RollingText;

class UsageChip : public QWidget
{
    Q_OBJECT
public:
    // Agent chips show the agent's icon; without one, symbol in colour.
    UsageChip(std::optional<AgentKind> agent, const QString &symbol, const QColor &symbolColor,
              QWidget *parent = nullptr);

    void setReading(const QString &label, double percent, double warnAt, std::optional<AgentKind> agent);

    QString text() const { return m_text; }
    bool warns() const { return m_warn; }
    std::optional<AgentKind> agent() const { return m_agent; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<AgentKind> m_agent;
    QString m_symbol;
    QColor m_symbolColor;
    QString m_text;
    RollingText *m_figures;
    bool m_warn = false;
    bool m_known = true;
};
