#pragma once

#include "store/usagepagefigures.h"
#include "theme/titledcard.h"

#include <QAbstractButton>
#include <QHash>

class AppStore;
class AttentionRowView;
class ClockFollow;
class ElidedLabel;
class QLabel;
class QVBoxLayout;
class VisibleRefresh;

// The flat button at the foot of the attention card: a muted text and an
// arrow on the light inner fill with a thin outline.
class AttentionButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AttentionButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// "Needs attention": the month's projected spend beside the budget, then what
// wants the user now (pending prompts, limit windows at or above the warning
// level, waiting sessions) or "All clear", and a button to the sessions page
// while prompts are pending, else to the board. It reads the store again
// whenever what it shows changes, only while visible, and follows the clock
// for the ages it shows.
class AttentionCard : public TitledCard
{
    Q_OBJECT
public:
    explicit AttentionCard(AppStore &store, QWidget *parent = nullptr);

    const UsagePageFigures::Attention &figures() const { return m_figures; }
    // The rows in their shown order.
    QList<AttentionRowView *> rows() const;
    AttentionButton *button() const { return m_button; }
    QString forecastNote() const;
    // Recomputes now when a change is waiting (tests and benchmarks).
    void flush();
    int recomputeCount() const { return m_recomputes; }
    // What the button does: the sessions page while prompts are pending at
    // this moment, else the board.
    void openTarget();

private:
    void recompute();
    void syncRows();

    AppStore &m_store;
    UsagePageFigures::Attention m_figures;
    VisibleRefresh *m_refresh;
    ClockFollow *m_clock;
    QLabel *m_forecast;
    QLabel *m_note;
    QVBoxLayout *m_rowList;
    QHash<QString, AttentionRowView *> m_rows;
    AttentionButton *m_button;
    int m_recomputes = 0;
};

// One line of the attention card: a title over a muted detail, and a tag.
class AttentionRowView : public QWidget
{
    Q_OBJECT
public:
    explicit AttentionRowView(QWidget *parent = nullptr);
    void setRow(const UsagePageFigures::AttentionRow &row);
    const UsagePageFigures::AttentionRow &row() const { return m_row; }
    QColor tagColor() const;

private:
    UsagePageFigures::AttentionRow m_row;
    ElidedLabel *m_title;
    ElidedLabel *m_detail;
    QLabel *m_tag;
};
