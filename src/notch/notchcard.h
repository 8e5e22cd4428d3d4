#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// The card that holds one item of a notch tab: its rows stacked 8 px apart,
// 12 px in from the edges, as wide as it is given, on the glass card
// background, tinted when a highlight colour is set.
class NotchCard : public QWidget
{
    Q_OBJECT
public:
    explicit NotchCard(std::optional<QColor> highlight = std::nullopt, QWidget *parent = nullptr);

    // The card's rows go here.
    QVBoxLayout *content() const { return m_content; }
    void addWidget(QWidget *row);

    void setHighlight(const std::optional<QColor> &highlight);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_content;
    std::optional<QColor> m_highlight;
};
