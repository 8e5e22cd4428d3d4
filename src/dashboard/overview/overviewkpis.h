#pragma once

#include "store/overviewfigures.h"

#include <QColor>
#include <QList>
#include <QWidget>

class CapsuleLabel;
class ElidedLabel;
class FigureLabel;
class TitledCard;
class KPIFooter;
class KPIValue;
class QLabel;
class QSpacerItem;
class QVBoxLayout;
class TickBar;

// The four month tiles of the overview: spend (the dark hero tile), tokens,
// sessions and the Claude five-hour limit, each a value, a tick bar and a footer.
class OverviewKpis : public QWidget
{
    Q_OBJECT
public:
    explicit OverviewKpis(QWidget *parent = nullptr);
    void setTiles(const OverviewFigures::Tiles &tiles);

    // The 22 tick colours of the five-hour bar: green, yellow-green, amber, orange, red.
    static QList<QColor> limitGradient();

    struct TileView
    {
        TitledCard *card = nullptr;
        KPIValue *headline = nullptr;
        FigureLabel *value = nullptr;
        ElidedLabel *sub = nullptr;
        TickBar *bar = nullptr;
        KPIFooter *footer = nullptr;
        ElidedLabel *left = nullptr;
        CapsuleLabel *right = nullptr;
        QSpacerItem *lineUp = nullptr; // above the headline: room a taller title row takes in another tile
    };
    const QList<TileView> &tileViews() const { return m_tiles; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Starts every tile's headline, bar and footer at the same height, where
    // one title row wrapped its trailing capsule and another did not.
    void lineUpBodies();
    // Shows the four figures at one size.
    void matchFigureSizes();
    // Gives every footer the lines the longest caption needs.
    void matchFooterLines();
    TileView addTile(const QString &title, const QString &trailing, const QString &icon, bool hero,
                     const QColor &barColor, std::optional<QList<QColor>> gradient);
    void show(TileView &view, const OverviewFigures::Tile &tile);
    void updateMinimumWidth();

    QList<TileView> m_tiles;
};

// One metric column's parts, kept to update in place.
class DeltaLabel;
class OverviewMetricRow : public QWidget
{
    Q_OBJECT
public:
    explicit OverviewMetricRow(QWidget *parent = nullptr);
    void setMetrics(const OverviewFigures::Metrics &metrics);

    struct Column
    {
        ElidedLabel *label = nullptr;
        QLabel *value = nullptr;
        DeltaLabel *delta = nullptr;
        ElidedLabel *sub = nullptr;
    };
    const QList<Column> &columns() const { return m_columns; }
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int padding() const;
    int innerGaps() const;
    // The width all the padding of the row takes with that padding between columns.
    int paddingWidth(int pad) const;
    // The full padding where the columns hold their figures with it, else the narrow one.
    void fitPadding();
    QList<QVBoxLayout *> m_columnLayouts;
    Column addColumn(const QString &icon, const QString &label, const QString &suffix, bool invert, bool hasDelta);
    QList<Column> m_columns;
};
