#pragma once

// Writes years of a busy freelance editor's history into a store, through the store's own
// operations, so the benchmarks read a database shaped like a real one. Everything is derived
// from the seed and the fixed "now": the same arguments always give the same database.

#include <QString>

#include <cstdint>

class Store;

struct HistoryShape {
    int years = 1;
    std::uint64_t seed = 20260318;
    // The end of the history: today's work stops here (a Wednesday afternoon in Berlin).
    double now = 1773842400;  // 2026-03-18 15:00 Europe/Berlin
};

// What the generator wrote.
struct HistoryFacts {
    qint64 trackedSegments = 0;
    qint64 manualEntries = 0;
    int projects = 0;
    int clients = 0;
    int revisions = 0;
    int extras = 0;
    int notes = 0;
    int breakNotes = 0;
    // The project Resolve has open at `now` (today's last tracked project).
    QString liveProject;
};

// Fills an empty store. The store's clock is set to the generator's own day clock while it
// runs and reset to `shape.now` at the end.
HistoryFacts generateHistory(Store& store, const HistoryShape& shape);

// The database of `shape` cached in dataDir/<years>y/tracker.db, generated there first when
// missing (under a temporary name, renamed when complete). Empty when it cannot be made.
QString cachedHistory(const QString& dataDir, const HistoryShape& shape);

// Copies the cached database of `shape` to `path`, a scratch copy a benchmark may write to.
// False, with a message, when there is none.
bool copyCachedHistory(const QString& dataDir, const HistoryShape& shape, const QString& path);
