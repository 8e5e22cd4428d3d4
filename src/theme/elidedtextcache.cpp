/*
 * Draws one-line texts from a cache of shaped text, adding an entry the first time a text, font
 * and width come together.
 */
#include "theme/elidedtextcache.h"

#include <QFontMetricsF>
#include <QPainter>

void ElidedTextCache::draw(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                           Qt::Alignment alignment)
{
    const Key key{text, font, rect.width()};
    auto found = m_texts.find(key);
    if (found == m_texts.end()) {
        // Checked before the insert, so the cache never exceeds maxTexts.
        if (m_texts.size() >= maxTexts)
            m_texts.clear();
        const QFontMetricsF metrics(font);
        const QString elided = metrics.elidedText(text, Qt::ElideRight, rect.width());
        QStaticText laidOut(elided);
        laidOut.setTextFormat(Qt::PlainText);
        found = m_texts.insert(key, {laidOut, metrics.horizontalAdvance(elided), metrics.height()});
    }
    const qreal advance = found->advance;
    const qreal lineHeight = found->lineHeight;
    // Alignment is applied on each draw and is no part of the key: an advance of 60 centred in 100
    // starts 20 in.
    qreal x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - advance;
    else if (alignment & Qt::AlignHCenter)
        x = rect.center().x() - advance / 2;
    painter.setFont(font);
    painter.drawStaticText(QPointF(x, rect.top() + (rect.height() - lineHeight) / 2), found->text);
}
