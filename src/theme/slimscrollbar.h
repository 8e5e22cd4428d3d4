#pragma once

class QScrollBar;

// Gives a light page's scroll bar the quiet look of the rest of the page: a
// thin rounded handle on a clear track, no arrows, darker under the pointer.
// On a dark surface (onDark) the handle is light, brighter under the pointer.
// A disabled bar shows no handle.
void makeSlim(QScrollBar *bar, bool onDark = false);
