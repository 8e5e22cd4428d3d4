#pragma once

#include "core/workspace.h"

#include <QWidget>

#include <functional>

// A saved workspace in the views tab: its name, layout and agents, and the
// button that opens it; its context menu deletes it.
class SavedWorkspaceCard : public QWidget
{
    Q_OBJECT
public:
    SavedWorkspaceCard(const Workspace &workspace, QWidget *parent = nullptr);

    const Workspace &workspace() const { return m_workspace; }

signals:
    void openRequested(const QUuid &workspace);
    void deleteRequested(const QUuid &workspace);

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    Workspace m_workspace;
};
