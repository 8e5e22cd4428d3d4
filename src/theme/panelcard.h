#pragma once

#include "theme/cozysurface.h"

class QVBoxLayout;

// The plain padded card: a leading-aligned column on a white card surface.
class PanelCard : public CozySurface
{
    Q_OBJECT
public:
    explicit PanelCard(qreal padding, QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return m_layout; }
    void addContent(QWidget *widget);

private:
    QVBoxLayout *m_layout;
};
