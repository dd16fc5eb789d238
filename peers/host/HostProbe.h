#pragma once
// Looking at the window from outside, for the desktop tests that drive it
// with real X input: when the environment variable VESTREL_HOST_PROBE names
// a local socket path, the host listens there, and every line it receives
// ("dump") is answered with one JSON line describing what is on screen:
// each visible window and its visible widgets with their global rectangles
// and texts, the items of trees and menus, the columns of grids, the widget
// with the focus, the active window and the open popup. Nothing is changed
// in the window; without the variable nothing listens.
class QObject;

void StartHostProbe(QObject* parent);
