#pragma once

#include <QString>

// The amount with its cents whatever its size ("€1,297.80"), in the chosen currency and the
// user's locale: for a sum printed beside its parts, where whole units would not add up.
QString moneyCents(double amount);
// The same with an explicit currency code and locale name (ICU form, "en_US").
QString moneyCentsFor(double amount, const QString& code, const QString& locale);
