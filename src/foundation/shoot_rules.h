#pragma once

// A client's filming-day rules.
struct ShootRules {
    static constexpr double defaultDayHours = 8.0;

    double dayHours = defaultDayHours;
    bool longDaysCount = false;

    // Billed days of one filming date of the given length: 1 for every length, whatever
    // dayHours and longDaysCount say.
    double days(double hours) const;
    double daysForSeconds(double seconds) const;

    bool operator==(const ShootRules&) const = default;
};

// One filming day in seconds, where no client's rules apply.
inline constexpr double filmDaySeconds = 28800.0;
