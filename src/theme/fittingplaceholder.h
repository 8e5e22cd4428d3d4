#pragma once

#include <QStringList>

class QLineEdit;

// A field's placeholder in the longest of its forms that fits: a narrow field
// shows a shorter prompt ("Search…", "Command") rather than one cut inside a
// word.
namespace FittingPlaceholder {

// Shows the first of forms (longest first) whose width in the field's font
// fits room, else the last.
void show(QLineEdit &edit, const QStringList &forms, qreal room);

} // namespace FittingPlaceholder
