/*
 * Supplies how extra costs are presented: symbol, colour and example text per kind, the distance
 * unit, and numbers as the cost fields show them. Numbers go through ICU's decimal formatter for
 * the given locale, with Qt's plain number text as the fallback whenever ICU can't deliver.
 * Extra::distanceText combines the unit and the number text into one calculation. The unit and the
 * locale are read again on each call.
 */
#include "store/extras.h"

#include "foundation/category.h"
#include "foundation/money.h"
#include "foundation/theme.h"

#include <unicode/unum.h>

#include <QLocale>

#include <array>
#include <cmath>

QString icon(ExtraKind kind) {
    switch (kind) {
    case ExtraKind::driving: return QStringLiteral("car.fill");
    case ExtraKind::parking: return QStringLiteral("parkingsign");
    case ExtraKind::travel: return QStringLiteral("bed.double.fill");
    case ExtraKind::gear: return QStringLiteral("camera.fill");
    // Leaves the switch for the return below, which also answers a value outside the enumerators.
    case ExtraKind::other: break;
    }
    return QStringLiteral("ellipsis");
}

QColor color(ExtraKind kind) {
    switch (kind) {
    case ExtraKind::driving: return colorFromHex(0xE3B341);
    case ExtraKind::parking: return colorFromHex(0x7FA8FF);
    case ExtraKind::travel: return colorFromHex(0x22B8CF);
    case ExtraKind::gear: return colorFromHex(0xA970FF);
    case ExtraKind::other: break;
    }
    return Theme::muted();
}

QString placeholder(ExtraKind kind) {
    switch (kind) {
    case ExtraKind::driving: return QStringLiteral("e.g. Beringen \u2192 Antwerp");
    case ExtraKind::parking: return QStringLiteral("e.g. Antwerp, Eilandje");
    case ExtraKind::travel: return QStringLiteral("e.g. Train to Paris, 1 hotel night");
    case ExtraKind::gear: return QStringLiteral("e.g. Gimbal + 2 LED panels, 1 day");
    case ExtraKind::other: break;
    }
    return QStringLiteral("e.g. Second shooter, drone permit");
}

QString id(ExtraKind kind) { return rawValue(kind); }

// ---- distance unit ----

bool DistanceUnit::usesMilesFor(QLocale::Territory region, bool metric) {
    // The region is tested first, so these two give miles even when metric is true. Elsewhere the
    // measurement system decides.
    if (region == QLocale::UnitedStates || region == QLocale::UnitedKingdom) return true;
    return !metric;
}

bool DistanceUnit::usesMiles() {
    const QLocale locale;
    // Qt has separate imperial systems for the US and the UK, and comparing with the metric one
    // covers both.
    return usesMilesFor(locale.territory(), locale.measurementSystem() == QLocale::MetricSystem);
}

QString DistanceUnit::shortLabel() { return usesMiles() ? QStringLiteral("mi") : QStringLiteral("km"); }

// ---- number text of the extra-cost fields ----

namespace {
QString plainDecimal(double value) {
    // The shortest text that reads back as the same double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
}  // namespace

QString extraFormTextFor(double value, const QString& localeName) {
    // Infinity and NaN skip ICU, which would write them as locale symbols.
    if (!std::isfinite(value)) return plainDecimal(value);
    const QByteArray name = localeName.toUtf8();
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* fmt = unum_open(UNUM_DECIMAL, nullptr, 0, name.constData(), nullptr, &status);
    if (U_FAILURE(status) || !fmt) {
        // The formatter belongs to this function, so every path that got one has to close it.
        if (fmt) unum_close(fmt);
        return plainDecimal(value);
    }
    // With these three settings 2500 stays free of separators, 5.0 becomes 5 and 1.234 becomes
    // 1.23.
    unum_setAttribute(fmt, UNUM_GROUPING_USED, 0);
    unum_setAttribute(fmt, UNUM_MIN_FRACTION_DIGITS, 0);
    unum_setAttribute(fmt, UNUM_MAX_FRACTION_DIGITS, 2);
    std::array<UChar, 128> buffer{};
    // ICU calls do nothing when the status passed in already holds an error, and opening may have
    // left a warning in it, so it starts fresh here.
    status = U_ZERO_ERROR;
    const int32_t len =
        unum_formatDouble(fmt, value, buffer.data(), static_cast<int32_t>(buffer.size()), nullptr, &status);
    unum_close(fmt);
    // ICU returns the length it needs, even when that is more than the buffer holds. A value such
    // as 1e200 needs over 200 digits and takes the plain text.
    if (U_FAILURE(status) || len <= 0 || len > static_cast<int32_t>(buffer.size()))
        return plainDecimal(value);
    // The length is passed because a result that fills the buffer exactly has no terminating zero.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), len);
}

QString extraFormText(double value) { return extraFormTextFor(value, userLocaleName()); }

// ---- Extra ----

QString Extra::distanceText() const {
    const QString unit = DistanceUnit::shortLabel();
    const QString rateText = money(distanceRate);
    if (returnTrip) {
        return extraFormText(distance) + QLatin1Char(' ') + unit + QStringLiteral(" \u00D7 2 = ") +
               extraFormText(distance * 2) + QLatin1Char(' ') + unit + QStringLiteral(" \u00D7 ") +
               rateText;
    }
    return extraFormText(distance) + QLatin1Char(' ') + unit + QStringLiteral(" \u00D7 ") + rateText;
}
