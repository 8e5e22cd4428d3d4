#pragma once

#include "core/widgetspec.h"

#include <QString>
#include <QWidget>

#include <optional>

// A pinned desktop widget on the Widgets page: the kind's symbol and title,
// "· " and its session's title while that session exists, and "Remove",
// over a hairline divider.
class PinnedWidgetRow : public QWidget
{
    Q_OBJECT
public:
    PinnedWidgetRow(const WidgetSpec &spec, const std::optional<QString> &sessionTitle, QWidget *parent = nullptr);

    const WidgetSpec &spec() const { return m_spec; }
    const std::optional<QString> &sessionTitle() const { return m_sessionTitle; }

signals:
    void removeRequested(const QUuid &widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const WidgetSpec m_spec;
    const std::optional<QString> m_sessionTitle;
};
