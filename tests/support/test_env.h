#pragma once

#include <QString>

// The environment every test executable runs in: a private temporary home for the
// XDG config, data and cache folders (so no test reads or writes the real user's files),
// a fixed time zone and locale, and the offscreen Qt platform.
namespace TestEnv {

// The temporary root created for this test run; removed when the process exits.
QString root();

// A fresh, empty folder below root() for one test.
QString freshDir(const QString& name = QStringLiteral("t"));

// Sets TZ for this process and re-reads it (tests that need another zone call this).
void setTimeZone(const char* tz);

}  // namespace TestEnv
