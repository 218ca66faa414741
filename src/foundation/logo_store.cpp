/*
 * Holds a process-wide counter whose every store emits changed().
 */
#include "foundation/logo_store.h"

#include <QCoreApplication>

LogoStore::LogoStore() = default;

LogoStore& LogoStore::shared() {
    static LogoStore* store = [] {
        auto* s = new LogoStore();  // lives for the whole run
        // Gives the store the application's thread even when another thread asks first.
        if (QCoreApplication* app = QCoreApplication::instance()) s->moveToThread(app->thread());
        return s;
    }();
    return *store;
}

void LogoStore::setVersion(qint64 value) {
    version_ = value;
    emit changed();
}

void LogoStore::raise() {
    setVersion(version_ + 1);
}
