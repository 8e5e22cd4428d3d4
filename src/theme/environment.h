#pragma once

class QWidget;

// Values that a container hands down to every widget inside it.
namespace Environment {
// True for widgets inside the body of a hero TitledCard: content drawn there
// turns white on the dark background. The nearest ancestor that sets the
// flag decides; false when none does.
bool onHero(const QWidget *widget);
void setOnHero(QWidget *widget, bool on);
}
