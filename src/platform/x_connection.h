#pragma once

#include <QString>

#include <cstdint>

struct xcb_connection_t;
using xcb_atom_t = uint32_t;

// Makes `x` an open connection to the X server named by `display`: keeps it while it works,
// and opens it again when it is closed or its server went away. An empty `display` means the
// one in $DISPLAY; "-" means no X server at all. `screen`, when given, receives the preferred
// screen of a new connection. False (with `x` closed) when no server can be reached.
bool ensureXConnection(xcb_connection_t*& x, const QString& display, int* screen = nullptr);

// The atom of `name` on `x`, XCB_ATOM_NONE (0) when the server does not answer. With
// `onlyIfExists`, a name the server does not know yet is not created and gives none too.
xcb_atom_t xAtom(xcb_connection_t* x, const char* name, bool onlyIfExists = false);
