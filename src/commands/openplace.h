#pragma once

#include <QString>

class DesktopActions;

// What a click on a route tile does, in the notch and on the dashboard: the
// place is shown in the file manager (a file selected in its folder, never
// launched), and a place that is gone beeps.
void openRoutePlace(DesktopActions &desktop, const QString &path);
