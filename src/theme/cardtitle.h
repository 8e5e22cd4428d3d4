#pragma once

#include <QWidget>

#include <optional>

class QLabel;

// A card's heading row: an optional icon chip (DS.track tile, DS.ink glyph)
// and the text in 15 px medium.
class CardTitle : public QWidget
{
    Q_OBJECT
public:
    explicit CardTitle(const QString &text, std::optional<QString> icon = std::nullopt, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

private:
    QLabel *m_label;
};
