#include "platform/x_connection.h"

#include <xcb/xcb.h>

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
    if (xcb_connection_has_error(x)) {
        xcb_disconnect(x);
        x = nullptr;
        return false;
    }
    return true;
}
