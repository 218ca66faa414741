/*
 * Opens, renews and queries xcb connections that belong to the caller; nothing is kept here
 * between calls, so the pointer passed by reference is the only record of an open connection.
 */
#include "platform/x_connection.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

bool ensureXConnection(xcb_connection_t*& x, const QString& display, int* screen) {
    if (display == QLatin1String("-")) return false;
    if (x && xcb_connection_has_error(x)) {  // the X server went away
        xcb_disconnect(x);
        x = nullptr;
    }
    if (x) return true;
    const QByteArray name = display.isEmpty() ? qgetenv("DISPLAY") : display.toLocal8Bit();
    if (name.isEmpty()) return false;
    x = xcb_connect(name.constData(), screen);
    // xcb_connect returns an object even when it fails, so the error is asked for separately and
    // the failed object still has to be disconnected.
    if (xcb_connection_has_error(x)) {
        xcb_disconnect(x);
        x = nullptr;
        return false;
    }
    return true;
}

xcb_atom_t xAtom(xcb_connection_t* x, const char* name, bool onlyIfExists) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        x, xcb_intern_atom(x, onlyIfExists ? 1 : 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t value = reply->atom;
    std::free(reply);
    return value;
}
