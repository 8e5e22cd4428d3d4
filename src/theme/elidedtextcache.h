#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

class QPainter;
class QRectF;

// One-line texts cut with "…" to a width and laid out once: a view that
// repaints the same cells again (rows moving, a list scrolling) shapes no
// text twice. The texts are plain, never markup. Holds at most a few
// thousand texts; past that it starts afresh.
class ElidedTextCache
{
public:
    // Draws text in rect in the painter's pen, cut to the rect's width,
    // aligned horizontally by alignment (left, right or centre) and centred
    // vertically, as QPainter::drawText with Qt::AlignVCenter does.
    void draw(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
              Qt::Alignment alignment);

    static constexpr qsizetype maxTexts = 2048;

private:
    struct Key
    {
        QString text;
        QFont font;
        qreal width;
        bool operator==(const Key &other) const
        {
            return width == other.width && text == other.text && font == other.font;
        }
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.text, key.font, key.width); }
    };

    struct LaidOut
    {
        QStaticText text;
        qreal advance; // what drawText aligns by
        qreal lineHeight;
    };

    QHash<Key, LaidOut> m_texts;
};
