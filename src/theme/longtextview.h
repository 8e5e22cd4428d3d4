#pragma once

#include "core/hiddencharacters.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

#include <vector>

// A read-only view of a long plain text (megabytes) in a monospaced font. It
// wraps by columns, finding where its rows start in one pass over the text
// when its width changes (once, after the layout has settled, and only while
// shown), and paints only the rows in sight, so its cost on the GUI thread is
// bounded by what it shows. Line breaks end rows; a tab advances to the next
// multiple of eight columns. Each row is laid out left to right, runs of
// right-to-left letters isolated, and marks (code points, folds) are drawn
// in the mark colour.
class LongTextView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit LongTextView(QWidget *parent = nullptr);

    void setText(const QString &text, const HiddenCharacters::Spans &marks = {});
    const HiddenCharacters::Spans &marks() const { return m_marks; }
    QString text() const { return m_text; }
    void setTextColor(const QColor &color);
    void setMarkColor(const QColor &color);

    // The rows at the current width (for tests): each row's first index.
    const std::vector<qsizetype> &rowStarts();
    // Where rows start for text wrapped at columns (at least 1).
    static std::vector<qsizetype> wrapRows(const QString &text, int columns);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Wraps at the next turn of the event loop: a show and the layout's
    // resizes right after it cost one pass over the text, not one each.
    void scheduleRewrap();
    void rewrap();
    int columns() const;
    qreal rowHeight() const;

    QString m_text;
    QColor m_color;
    QColor m_markColor;
    HiddenCharacters::Spans m_marks;
    std::vector<qsizetype> m_rowStarts;
    int m_wrappedColumns = -1;
    bool m_rewrapScheduled = false;
};
