#pragma once

// Helpers shared by the billing tests of the model and of its views.

#include "foundation/local_calendar.h"
#include "store/records.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>

namespace BillingFixture {

// A local wall-clock time as an instant.
inline double at(int y, int m, int d, int h = 0, int min = 0) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min)));
}

// A project record with the given billing dates (absent: not reached).
inline ProjectInfo record(std::optional<double> completed, std::optional<double> invoiced,
                          std::optional<double> paid) {
    ProjectInfo info;
    info.completedAt = completed;
    info.invoicedAt = invoiced;
    info.paidAt = paid;
    return info;
}

}  // namespace BillingFixture
