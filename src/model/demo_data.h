#pragma once

// The names and days of the guided tour's demo data that the pages refer to while a tour runs
// (the cards and the calendar slot the tour points at). The demo store itself is made and filled
// by the onboarding library.

#include <QString>

#include <optional>

namespace DemoData {

inline const QString live = QStringLiteral("Brand film – Quillmoor Coffee");
inline const QString cardProject = QStringLiteral("Wedding highlight");
inline const QString doneProject = QStringLiteral("Podcast intro – Quillmoor Coffee");
inline const QString rally = QStringLiteral("Rally aftermovie");
inline const QString social = QStringLiteral("Monthly social edits");
inline const QString addNote = QStringLiteral("Shoot day – product shots");

// Found by every seeding and never cleared (main thread only): the start of the most recent
// working day before today, and the start of the Saturday of that day's week.
inline std::optional<double> featuredDay;
inline std::optional<double> addDay;

}  // namespace DemoData
