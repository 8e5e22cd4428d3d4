#pragma once

#include "store/overviewfigures.h"

#include <QWidget>

class AppStore;
class DesktopActions;
class EmptyHint;
class ErrorLine;
class QVBoxLayout;

// "Top projects": the six most expensive projects of the range (narrowed by
// the dashboard's search) with folder, agent, sessions, state and spend. A
// row's menu opens the project's folder; a line under the rows says why it
// could not.
class TopProjectsCard : public QWidget
{
    Q_OBJECT
public:
    TopProjectsCard(AppStore &store, DesktopActions &desktop, QWidget *parent = nullptr);
    // search: the search that hid every row, when one did.
    void setRows(const QList<ProjectRow> &rows, bool indexing, const QString &search = {});
    QList<QWidget *> rowWidgets() const { return m_rowWidgets; }
    EmptyHint *emptyHint() const { return m_empty; }
    ErrorLine *failureLine() const { return m_failure; }

    // "View all sessions" / "See all": text and arrow, switching to the sessions page.
    static QWidget *cardLink(const QString &text, AppStore &store, QWidget *parent);

private:
    AppStore &m_store;
    DesktopActions &m_desktop;
    EmptyHint *m_empty;
    ErrorLine *m_failure;
    QVBoxLayout *m_rows;
    QList<QWidget *> m_rowWidgets;
};
