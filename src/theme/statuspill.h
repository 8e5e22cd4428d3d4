#pragma once

#include "theme/capsulelabel.h"

#include <optional>

// A coloured capsule label: text in color (12 px medium) on soft, or on
// color at 12 % when soft is not given.
class StatusPill : public CapsuleLabel
{
    Q_OBJECT
public:
    StatusPill(const QString &text, const QColor &color, std::optional<QColor> soft = std::nullopt,
               QWidget *parent = nullptr);

    void setColor(const QColor &color, std::optional<QColor> soft = std::nullopt);
    static QColor fillFor(const QColor &color, const std::optional<QColor> &soft);
};
