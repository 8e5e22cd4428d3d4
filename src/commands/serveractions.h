#pragma once

#include "core/devserver.h"

class DesktopActions;

// What the servers tab and the servers page do with a server beside stopping it.
namespace ServerActions {

// Hands http://localhost:PORT to the desktop's browser.
void open(DesktopActions &desktop, const DevServer &server);
// Shows the working folder in the file manager; beeps when it is gone.
void reveal(DesktopActions &desktop, const DevServer &server);

} // namespace ServerActions
