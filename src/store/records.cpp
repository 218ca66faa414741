/*
 * Holds the record functions that are not inline: the revision title, the stored and shown texts
 * of the extra-cost kinds, and the end of a retainer's term.
 */
#include "store/records.h"

#include "foundation/local_calendar.h"

QString Revision::title() const {
    QString t = QStringLiteral("R") + QString::number(number);
    if (!name.isEmpty()) t += QStringLiteral(" \u00B7 ") + name;
    return t;
}

QString rawValue(ExtraKind kind) {
    switch (kind) {
    case ExtraKind::driving: return QStringLiteral("driving");
    case ExtraKind::parking: return QStringLiteral("parking");
    case ExtraKind::travel: return QStringLiteral("travel");
    case ExtraKind::gear: return QStringLiteral("gear");
    case ExtraKind::other: return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

template <>
std::optional<ExtraKind> fromRaw<ExtraKind>(const QString& text) {
    // Searches through rawValue, so both directions share one set of texts. A kind missing from
    // ExtraKinds::allCases could be written but not read back.
    for (ExtraKind k : ExtraKinds::allCases)
        if (rawValue(k) == text) return k;
    return std::nullopt;
}

QString label(ExtraKind kind) {
    switch (kind) {
    case ExtraKind::driving: return QStringLiteral("Driving");
    case ExtraKind::parking: return QStringLiteral("Parking");
    case ExtraKind::travel: return QStringLiteral("Travel & stay");
    case ExtraKind::gear: return QStringLiteral("Gear rental");
    case ExtraKind::other: return QStringLiteral("Other");
    }
    return QStringLiteral("Other");
}

// startOfDay comes first, so an end at any time of the last day gives the same result.
double Retainer::termEnd() const { return LocalCalendar::nextDay(LocalCalendar::startOfDay(end)); }
