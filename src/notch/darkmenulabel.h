#pragma once

#include <QAbstractButton>
#include <QMenu>

#include <functional>
#include <memory>

// The label of a notch tab's pop-up menu: the current choice and a small
// chevron on a light pill, 24 px high, as wide as its text. A click opens
// its menu (dark, like the notch) below it; while the menu is open the panel
// stays open. The text is shown as typed, on one line.
class DarkMenuLabel : public QAbstractButton
{
    Q_OBJECT
public:
    explicit DarkMenuLabel(const QString &text = {}, QWidget *parent = nullptr);
    ~DarkMenuLabel() override;

    QString label() const { return m_text; }
    void setLabel(const QString &text);

    // The menu the label opens; the tab that shows it fills it.
    QMenu *menu() const { return m_menu.get(); }
    // An item whose text (a project or model name, say) shows as typed.
    QAction *addItem(const QString &text, std::function<void()> chosen);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openMenu();

    QString m_text;
    std::unique_ptr<QMenu> m_menu;
};
