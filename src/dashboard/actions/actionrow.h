#pragma once

#include "core/savedaction.h"

#include <QWidget>

// A saved action on the Actions page: the bolt tile, its name over "> " and
// its command, its folder when it has one, "Run" and the delete button, over
// a hairline divider.
class ActionRow : public QWidget
{
    Q_OBJECT
public:
    explicit ActionRow(const SavedAction &action, QWidget *parent = nullptr);

    const SavedAction &action() const { return m_action; }

signals:
    void runRequested(const QUuid &action);
    void deleteRequested(const QUuid &action);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SavedAction m_action;
};
