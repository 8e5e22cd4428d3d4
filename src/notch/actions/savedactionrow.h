#pragma once

#include "core/savedaction.h"

#include <QWidget>

// A saved action in the actions tab: its name, its command after ">_ " and
// the run button, over a faint divider; its context menu runs or deletes it.
class SavedActionRow : public QWidget
{
    Q_OBJECT
public:
    explicit SavedActionRow(const SavedAction &action, QWidget *parent = nullptr);

    const SavedAction &action() const { return m_action; }

signals:
    void runRequested(const QUuid &action);
    void deleteRequested(const QUuid &action);

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    SavedAction m_action;
};
