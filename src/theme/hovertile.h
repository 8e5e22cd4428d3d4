#pragma once

#include <QAbstractButton>

class QPainter;

// A clickable tile as wide as its layout makes it and as high as its
// content: it follows the pointer over it, draws dimmed while what it stands
// for is missing, and fainter still while pressed. Subclasses paint the
// content and say how high it is.
class HoverTile : public QAbstractButton
{
    Q_OBJECT
public:
    bool isHovered() const { return m_hovered; }
    bool exists() const { return m_exists; }
    // The opacity the tile is drawn at.
    qreal drawnOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    HoverTile(qreal missingOpacity, bool exists, QWidget *parent);

    // Records whether the tile's place exists; false when nothing changed.
    bool changeExists(bool exists);
    virtual qreal contentHeight() const = 0;
    // Antialiasing on, and the tile's opacity (dimmed further while pressed).
    void beginPaint(QPainter &painter) const;

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    qreal m_missingOpacity;
    bool m_exists;
    bool m_hovered = false;
};
