#pragma once

#include "core/appsettings.h"
#include "theme/titledcard.h"

#include <QList>
#include <QPair>

class AppStore;
class QColor;
class QFont;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class ErrorLine;
class ToggleSwitch;

// A card of the settings page. Its number fields and switches write their
// member of the store's settings at once (the store clamps and saves) and
// show the stored value again on refresh(). A number that is not taken as
// typed (not a number, or out of range) says why on a line below, an alert.
class SettingsCard : public TitledCard
{
    Q_OBJECT
public:
    SettingsCard(AppStore &store, const QString &title, std::optional<QString> trailing = std::nullopt);

    // Brings the card in line with the store; a field being edited keeps its text.
    virtual void refresh();

protected:
    QWidget *numberRow(const QString &label, double AppSettings::*member);
    ToggleSwitch *settingSwitch(const QString &label, bool AppSettings::*member);

    // The pieces the cards are made of, in the page's one look.
    static QFont bodyFont();
    static QLabel *textLabel(const QString &text, qreal size, const QColor &color, bool wrap = false);
    // A small line: notes, errors, the index footer.
    static QLabel *smallLabel(const QColor &color, bool wrap, const QString &text = {});
    // A status text whose accessible name follows what it shows.
    static void showText(QLabel *label, const QString &text);
    static QHBoxLayout *row(QWidget *owner);

    AppStore &m_store;

private:
    struct NumberRow
    {
        QLineEdit *field;
        double AppSettings::*member;
    };

    void commitNumber(const NumberRow &row);

    QList<NumberRow> m_numbers;
    ErrorLine *m_numberProblem = nullptr; // made on the first refused number
    QList<QPair<ToggleSwitch *, bool AppSettings::*>> m_switches;
};
