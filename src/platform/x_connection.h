#pragma once

#include <QString>

struct xcb_connection_t;

// Makes `x` an open connection to the X server named by `display`: keeps it while it works,
// and opens it again when it is closed or its server went away. An empty `display` means the
// one in $DISPLAY; "-" means no X server at all. `screen`, when given, receives the preferred
// screen of a new connection. False (with `x` closed) when no server can be reached.
bool ensureXConnection(xcb_connection_t*& x, const QString& display, int* screen = nullptr);
