#pragma once

#include <QLabel>

class RollingText;

// A plain-text label for a figure whose digits roll into place when it
// changes (see RollingText); settled, it draws as a label does.
class RollingLabel : public QLabel
{
    Q_OBJECT
public:
    RollingLabel(const QFont &font, const QColor &color, QWidget *parent = nullptr);

    // Shows text, rolling the characters that changed while visible.
    void rollTo(const QString &text);
    bool isRolling() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RollingText *m_rolling;
};
