#pragma once

#include <QVariantAnimation>
#include <QWidget>

class AppStore;
class NotchController;
class NotchIconButton;
class NotchModel;
class UsageChips;

// The top row of the open notch: the selected tab's title (cross-fading when
// the tab changes), a refresh button whose icon turns once per click, the
// usage chips, and at the right end the pin, dashboard and settings buttons.
// No button closes the panel; only the pin button changes the pin.
class NotchHeader : public QWidget
{
    Q_OBJECT
public:
    explicit NotchHeader(NotchController &controller, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    NotchIconButton *refreshButton() const { return m_refresh; }
    NotchIconButton *pinButton() const { return m_pin; }
    NotchIconButton *dashboardButton() const { return m_dashboard; }
    NotchIconButton *settingsButton() const { return m_settings; }
    UsageChips *chips() const { return m_chips; }
    bool isSpinning() const { return m_spinning; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void followTab();
    void followPin();
    QRectF titleRect() const;

    NotchModel &m_model;
    AppStore &m_store;
    QString m_title;
    QString m_previousTitle;
    qreal m_titleFade = 1; // 0: the previous title, 1: the current one
    QVariantAnimation m_titleAnimation;
    QVariantAnimation m_spin;
    bool m_spinning = false;
    QWidget *m_titleSlot;
    NotchIconButton *m_refresh;
    UsageChips *m_chips;
    NotchIconButton *m_pin;
    NotchIconButton *m_dashboard;
    NotchIconButton *m_settings;
};
