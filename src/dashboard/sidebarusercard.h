#pragma once

#include "theme/cozysurface.h"

class ElidedLabel;
class QLabel;
class QToolButton;
class AppStore;
class MonogramWithDot;

// The card at the foot of the sidebar: the user's monogram with a green dot,
// the first name over the computer's name, and a menu with Settings and Quit.
class SidebarUserCard : public CozySurface
{
    Q_OBJECT
public:
    explicit SidebarUserCard(AppStore &store, QWidget *parent = nullptr);

    // Shows the user's first name and monogram.
    void setUserName(const QString &userName);
    QString shownFirstName() const;
    QString shownComputerName() const;
    QToolButton *menuButton() const { return m_menuButton; }

private:
    MonogramWithDot *m_monogram;
    QLabel *m_firstName;
    ElidedLabel *m_computerName;
    QToolButton *m_menuButton;
};
