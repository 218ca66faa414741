/*
 * Turns the model's small enums into texts and back, computes the time window of a period and
 * hashes calendar filters. Each parser walks the enum's allCases and compares with rawValue, so a
 * new value has to be added to both before it can be read back.
 */
#include "model/model_types.h"
#include "foundation/wall_clock.h"

#include "foundation/local_calendar.h"

#include <QDateTime>
#include <QHashFunctions>

QString rawValue(Period period) {
    switch (period) {
    case Period::session: return QStringLiteral("Current session");
    case Period::today: return QStringLiteral("Today");
    case Period::week: return QStringLiteral("Week");
    case Period::month: return QStringLiteral("Month");
    case Period::all: return QStringLiteral("All time");
    }
    return {};
}

QString id(Period period) { return rawValue(period); }

template <>
std::optional<Period> fromRaw<Period>(const QString& text) {
    // The match is exact: "All time" gives Period::all, while "all time" and the tab label "All"
    // give none.
    for (Period p : Periods::allCases)
        if (rawValue(p) == text) return p;
    return std::nullopt;
}

QString shortLabel(Period period) {
    switch (period) {
    case Period::session: return QStringLiteral("Session");
    case Period::today: return QStringLiteral("Today");
    case Period::week: return QStringLiteral("Week");
    case Period::month: return QStringLiteral("Month");
    case Period::all: return QStringLiteral("All");
    }
    return {};
}

TimeWindow range(Period period, double now) {
    // The window excludes its end, so the extra second keeps the instant now inside it: for now =
    // 1000 the end is 1001.
    const double end = now + 1;
    switch (period) {
    case Period::session:
    case Period::today: return {LocalCalendar::startOfDay(now), end};
    case Period::week: return {LocalCalendar::startOfWeek(now), end};
    case Period::month: return {LocalCalendar::startOfMonth(now), end};
    case Period::all: return {0, end};
    }
    // Reached only by a value outside the enum, which is treated like today.
    return {LocalCalendar::startOfDay(now), end};
}

TimeWindow range(Period period) {
    return range(period, wallClockNow());
}

QString rawValue(SortKey key) {
    switch (key) {
    case SortKey::lastEdited: return QStringLiteral("lastEdited");
    case SortKey::duration: return QStringLiteral("duration");
    case SortKey::name: return QStringLiteral("name");
    }
    return {};
}

QString id(SortKey key) { return rawValue(key); }

template <>
std::optional<SortKey> fromRaw<SortKey>(const QString& text) {
    for (SortKey k : SortKeys::allCases)
        if (rawValue(k) == text) return k;
    return std::nullopt;
}

QString label(SortKey key) {
    switch (key) {
    case SortKey::lastEdited: return QStringLiteral("Last edited");
    case SortKey::duration: return QStringLiteral("Duration");
    case SortKey::name: return QStringLiteral("Name");
    }
    return {};
}

// Names start with A; dates and durations start with the newest and the longest.
bool defaultAscending(SortKey key) { return key == SortKey::name; }

QString rawValue(CalView view) {
    switch (view) {
    case CalView::month: return QStringLiteral("Month");
    case CalView::week: return QStringLiteral("Week");
    case CalView::day: return QStringLiteral("Day");
    }
    return {};
}

QString id(CalView view) { return rawValue(view); }

template <>
std::optional<CalView> fromRaw<CalView>(const QString& text) {
    for (CalView v : CalViews::allCases)
        if (rawValue(v) == text) return v;
    return std::nullopt;
}

// The kind is mixed in before the payload, and a payload the kind does not use is left out, as in
// operator==. Two filters that compare equal therefore hash equal, even if an unused clientID
// differs.
size_t qHash(const CalFilter& filter, size_t seed) noexcept {
    switch (filter.kind) {
    case CalFilter::Kind::all: return ::qHash(0, seed);
    case CalFilter::Kind::client: return ::qHash(filter.clientID, ::qHash(1, seed));
    case CalFilter::Kind::project: return ::qHash(filter.project, ::qHash(2, seed));
    }
    return seed;
}
