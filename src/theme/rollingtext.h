#pragma once

#include <QString>
#include <QVariantAnimation>

class QPainter;
class QRectF;
class QWidget;

// A line of text whose figures roll when it changes: every character that
// differs from the one in its place (places counted from the end, so digits
// keep their place value) slides up and out while the new one slides up into
// its place from below and fades in, over an ease-out. A text of another
// length rolls as a whole. The host widget paints it; while the host is not
// visible, a change shows at once.
class RollingText : public QObject
{
    Q_OBJECT
public:
    explicit RollingText(QWidget *host, int durationMs = 350);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    bool isRolling() const { return m_motion.state() != QAbstractAnimation::Stopped; }
    QVariantAnimation &motion() { return m_motion; }

    // Draws the text in rect with the painter's font and pen, vertically
    // centred, aligned left, right or centred as given.
    void paint(QPainter &painter, const QRectF &rect, Qt::Alignment alignment) const;
    // The same with the baseline given, for a host that places its text
    // itself (a figure shrunk to fit keeps the baseline of its full size).
    void paint(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, qreal baseline) const;

private:
    QWidget *m_host;
    QString m_text;
    QString m_before;
    qreal m_progress = 1;
    int m_durationMs;
    QVariantAnimation m_motion;
};
