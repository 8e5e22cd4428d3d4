#pragma once

// A program's own top-level windows (the dashboard, the notch panel, a
// desktop widget), plain widgets made windows, are frames to a screen reader
// rather than fillers: install() registers that once, before they show.
namespace WindowAccessible {
void install();
}
