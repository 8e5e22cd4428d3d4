#pragma once

#include <QAbstractButton>

#include <optional>

class QPainter;

// A clickable tile as wide as its layout makes it and as high as its
// content: it follows the pointer over it, draws dimmed while what it stands
// for is missing, and fainter still while pressed. While nobody knows yet
// whether it exists, it draws at its normal look. Subclasses paint the
// content and say how high it is.
class HoverTile : public QAbstractButton
{
    Q_OBJECT
public:
    bool isHovered() const { return m_hovered; }
    // Known to exist; false while missing or not known yet.
    bool exists() const { return m_exists.value_or(false); }
    bool isKnown() const { return m_exists.has_value(); }
    // The opacity the tile is drawn at.
    qreal drawnOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The tile starts with its place not known.
    HoverTile(qreal missingOpacity, QWidget *parent);

    // Records whether the tile's place exists (nothing: not known); false
    // when nothing changed.
    bool changeExists(std::optional<bool> exists);
    virtual qreal contentHeight() const = 0;
    // Antialiasing on, and the tile's opacity (dimmed further while pressed).
    void beginPaint(QPainter &painter) const;

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    qreal m_missingOpacity;
    std::optional<bool> m_exists;
    bool m_hovered = false;
};
