#pragma once

class QWidget;

// The application's tooltip palette is light, for the dashboard. A dark
// window (the notch panel, a desktop widget) gives the tooltips of everything
// inside it a matching dark look: dark fill, light text, a thin light border.
// Tooltip texts are unchanged (outside text stays escaped, see OutsideText).
namespace DarkToolTips {
void apply(QWidget *window);
}
