#pragma once

#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <vector>

class AppStore;
class QScrollArea;
class WindowedRows;

// The always-allow rules under a divider and a heading, each in its short
// form with a button that removes it, in a box of bounded height that
// scrolls. Only the rows in sight are built, so a list of tens of thousands
// of rules costs what a screenful does; a change of the rules keeps the row
// of every rule still there. Hidden while there is no rule.
class RulesList : public QWidget
{
    Q_OBJECT
public:
    RulesList(AppStore &store, std::function<QString(const QString &)> display, QWidget *parent = nullptr);

    // Follows the store's rules (each shown once); does nothing when they
    // did not change.
    void refresh();
    const QStringList &rules() const { return m_rules; }
    WindowedRows *rows() const { return m_rows; }

private:
    QUuid key(qsizetype i);
    QWidget *makeRow(qsizetype i, QWidget *parent);

    AppStore &m_store;
    std::function<QString(const QString &)> m_display;
    QStringList m_rules;
    std::vector<QUuid> m_keys; // made when first asked for
    WindowedRows *m_rows;
    QScrollArea *m_scroll;
};
