// The store keeps per-project all-time tallies so the per-second reads need no pass over every
// segment. These tests run a seeded mix of writes and check, after each step, that every read
// served from the tallies gives exactly what the plain grouped SQL reads give on the same file.
#include "store_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <random>

namespace {

using StoreFixture::RawDb;

// 18 March 2026, 12:00 in Berlin.
constexpr double kNow = 1773831600;

// The plain reads, on their own connection: the statements the store ran before it kept tallies.
class PlainReads {
public:
    explicit PlainReads(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_busy_timeout(db_, 5000);
    }
    ~PlainReads() { sqlite3_close_v2(db_); }

    ProjectSeconds totals(double from, double to) {
        ProjectSeconds out;
        each("SELECT project, category, SUM(MIN(end, ?) - MAX(start, ?)) FROM segments\n"
             "WHERE end > ? AND start < ? GROUP BY project, category",
             {to, from, from, to}, [&](sqlite3_stmt* st) {
                 const auto c = fromRaw<Category>(text(st, 1));
                 if (c) out[text(st, 0)][*c] += std::max(0.0, sqlite3_column_double(st, 2));
             });
        return out;
    }
    ProjectSeconds allTime() {
        ProjectSeconds out;
        each("SELECT project, category, SUM(end - start) FROM segments GROUP BY project, category", {},
             [&](sqlite3_stmt* st) {
                 const auto c = fromRaw<Category>(text(st, 1));
                 if (c) out[text(st, 0)][*c] += std::max(0.0, sqlite3_column_double(st, 2));
             });
        return out;
    }
    std::map<QString, double> extraTotals(double from, double to) {
        std::map<QString, double> out;
        each("SELECT project, SUM(amount) FROM extras WHERE date >= ? AND date < ? GROUP BY project", {from, to},
             [&](sqlite3_stmt* st) { out[text(st, 0)] = sqlite3_column_double(st, 1); });
        return out;
    }
    std::map<QString, double> filmDays(double from, double to) {
        std::map<QString, double> out;
        each("SELECT project, billed_days, start, end, MAX(start, ?), MIN(end, ?) FROM segments "
             "WHERE category='Filming' AND entry_by_day=1 AND end > ? AND start < ?",
             {from, to, from, to}, [&](sqlite3_stmt* st) {
                 const double start = sqlite3_column_double(st, 2);
                 const double end = sqlite3_column_double(st, 3);
                 const double length = std::max(end - start, 1.0);
                 const double days = sqlite3_column_type(st, 1) == SQLITE_NULL ? length / filmDaySeconds
                                                                               : sqlite3_column_double(st, 1);
                 const double overlap = std::max(sqlite3_column_double(st, 5) - sqlite3_column_double(st, 4), 0.0);
                 out[text(st, 0)] += overlap / length * days;
             });
        return out;
    }
    std::map<QString, double> perProject(const char* sql) {
        std::map<QString, double> out;
        each(sql, {}, [&](sqlite3_stmt* st) { out[text(st, 0)] = sqlite3_column_double(st, 1); });
        return out;
    }
    std::set<double> workedDays(const std::set<QString>& projects, double from, double to) {
        std::set<double> days;
        each("SELECT project, start, end FROM segments WHERE end > ? AND start < ?", {from, to},
             [&](sqlite3_stmt* st) {
                 if (!projects.count(text(st, 0))) return;
                 double s = std::max(from, sqlite3_column_double(st, 1));
                 const double e = std::min(to, sqlite3_column_double(st, 2));
                 for (int n = 0; s < e && n < 60; ++n) {
                     const double day = LocalCalendar::startOfDay(s);
                     days.insert(day);
                     const double next = LocalCalendar::nextDay(day);
                     s = next > day ? next : day + 86400.0;
                 }
             });
        return days;
    }

private:
    static QString text(sqlite3_stmt* st, int col) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)));
    }
    template <typename F>
    void each(const char* sql, std::initializer_list<double> params, F&& row) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_, sql, -1, &st, nullptr), SQLITE_OK) << sql;
        int i = 1;
        for (double p : params) sqlite3_bind_double(st, i++, p);
        while (sqlite3_step(st) == SQLITE_ROW) row(st);
        sqlite3_finalize(st);
    }

    sqlite3* db_ = nullptr;
};

class Tallies : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::shared().resetForTesting();
        path = StoreFixture::freshDb(QStringLiteral("tallies"), QStringLiteral("tracker.db"));
        store = std::make_unique<Store>(path);
        store->setClock([] { return kNow; });
    }
    void TearDown() override { Settings::shared().resetForTesting(); }

    const QString& project(int i) const { return names[std::size_t(i) % names.size()]; }

    Category task() {
        return Categories::allCases[std::size_t(std::uniform_int_distribution<int>(0, 7)(rng))];
    }
    double within(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

    // A few days of tracked rows over the projects, with fractional instants.
    std::vector<qint64> track(int rows) {
        std::vector<qint64> ids;
        for (int i = 0; i < rows; ++i) {
            const double start = kNow - within(60, 20 * 86400.0);
            const auto id = store->insertSegment(project(i * 7 + 3), task(), start, start + 2);
            if (!id) continue;
            store->closeSegment(*id, start + within(0.3, 5400), QStringLiteral("switch"));
            ids.push_back(*id);
        }
        return ids;
    }

    // Every read the tallies serve, against the plain reads.
    void expectSameAsPlainReads(const char* step) {
        SCOPED_TRACE(step);
        PlainReads plain(path);
        EXPECT_EQ(store->lastEdited(), plain.perProject("SELECT project, MAX(end) FROM segments GROUP BY project"));
        EXPECT_EQ(store->firstSeen(), plain.perProject("SELECT project, MIN(start) FROM segments GROUP BY project"));
        for (const double to : {kNow + 1, kNow + 40 * 86400.0, kNow - 3 * 86400.0}) {
            EXPECT_EQ(store->totals(0, to), plain.totals(0, to)) << "to " << to;
        }
        EXPECT_EQ(store->totals(kNow - 86400.0, kNow + 1), plain.totals(kNow - 86400.0, kNow + 1));

        // Billing factors follow the all-time seconds.
        auto infos = store->allProjectInfo();
        const ProjectSeconds allTime = plain.allTime();
        for (auto& [name, info] : infos) {
            ProjectInfo expected = info;
            const auto it = allTime.find(name);
            expected.applyBilling(it == allTime.end() ? CategorySeconds{} : it->second);
            EXPECT_EQ(info, expected) << name.toStdString();
            EXPECT_EQ(store->projectInfo(name), std::optional<ProjectInfo>(expected)) << name.toStdString();
        }

        for (const auto& [from, to] : {std::pair{0.0, kNow + 1}, std::pair{kNow - 86400.0, kNow + 1}}) {
            EXPECT_EQ(store->extraTotals(from, to), plain.extraTotals(from, to)) << from << ".." << to;
        }
        for (const auto& [from, to] : {std::pair{0.0, kNow + 1}, std::pair{kNow - 4 * 86400.0, kNow - 86400.0},
                                       std::pair{0.0, kNow + 90 * 86400.0}}) {
            EXPECT_EQ(store->filmDays(from, to), plain.filmDays(from, to)) << from << ".." << to;
        }

        // One project's windows, also ones that end before its first row or begin after its last.
        for (const auto& [from, to] : {std::pair{0.0, kNow + 1}, std::pair{kNow - 3 * 86400.0, kNow - 86400.0},
                                       std::pair{kNow - 400 * 86400.0, kNow - 30 * 86400.0},
                                       std::pair{kNow + 1, kNow + 86400.0}}) {
            ProjectSeconds windowed = plain.totals(from, to);
            for (const QString& name : names)
                EXPECT_EQ(store->projectTotals(name, from, to), windowed[name]) << name.toStdString() << " " << from;
        }

        const std::set<QString> some{project(0), project(2), QStringLiteral("nowhere")};
        for (const auto& [from, to] : {std::pair{0.0, kNow + 1}, std::pair{kNow - 5 * 86400.0, kNow + 1},
                                       std::pair{0.0, kNow + 90 * 86400.0}}) {
            EXPECT_EQ(store->workedDays(some, from, to), plain.workedDays(some, from, to)) << from << ".." << to;
        }
        // The days of every project, read ahead a few rows a turn, are what the plain read gives;
        // kept, the next step's writes must drop or mend them.
        const std::set<QString> every(names.begin(), names.end());
        for (int turn = 0; !store->keepWorkedDays(every, 40); ++turn) ASSERT_LT(turn, 200);
        EXPECT_EQ(store->workedDays(every, 0, kNow + 1), plain.workedDays(every, 0, kNow + 1));
    }

    // 300 tracked rows over the projects, and four revisions of project(1).
    std::vector<qint64> trackWithRevisions() {
        for (const QString& n : names) store->registerProject(n);
        std::vector<qint64> rows = track(300);
        for (const double days : {15.0, 9.5, 4.25, 1.0})
            store->addRevision(project(1), QString(), kNow - days * 86400.0);
        return rows;
    }

    // The revision windows of project(1) (four revisions), against the plain reads.
    void expectRevisionsAsPlain(const char* step) {
        SCOPED_TRACE(step);
        const auto stats = store->revisionStats(project(1));
        ASSERT_EQ(stats.size(), 5u);
        std::vector<double> starts{0};
        for (std::size_t i = 1; i < stats.size(); ++i) starts.push_back(store->revisions(project(1))[i - 1].started);
        for (std::size_t i = 0; i < stats.size(); ++i) {
            const double to = i + 1 < starts.size() ? starts[i + 1] : 1e12;
            CategorySeconds expected;
            ProjectSeconds plain = PlainReads(path).totals(starts[i], to);
            for (const auto& [c, sec] : plain[project(1)])
                if (isPost(c) && sec > 0) expected[c] = sec;
            EXPECT_EQ(stats[i].cats, expected) << "window " << i;
        }
    }

    std::mt19937_64 rng{20260318};
    std::vector<QString> names{QStringLiteral("Alpha"), QStringLiteral("Beta spot"), QStringLiteral("Gamma doc"),
                               QStringLiteral("Delta"), QStringLiteral("Epsilon reel")};
    QString path;
    std::unique_ptr<Store> store;
};

TEST_F(Tallies, ReadsMatchThePlainReadsThroughEveryKindOfWrite) {
    for (const QString& n : names) store->registerProject(n);
    std::vector<qint64> ids = track(400);
    // Extras with amounts whose sums depend on the order they are added in.
    for (int i = 0; i < 30; ++i) {
        store->saveExtra(Extra{0, project(i), ExtraKind::driving, kNow - within(0, 3 * 86400.0), QString(),
                               within(0.01, 100.0) * 1.1});
    }
    // Filming days billed by the day, some set by hand, of lengths that give long fractions.
    std::vector<qint64> shoots;
    for (int i = 0; i < 24; ++i) {
        const double start = kNow - within(3600, 15 * 86400.0);
        const auto id = store->addManual(project(i), Category::filming, start, start + within(0.5, 40000),
                                         QStringLiteral("Shoot"), 0, true,
                                         i % 3 == 0 ? std::optional<double>(within(0.1, 2)) : std::nullopt);
        if (id) shoots.push_back(*id);
    }
    expectSameAsPlainReads("tracked rows");
    ASSERT_GE(shoots.size(), 3u);
    store->updateManual(shoots[0], kNow - 2 * 86400.0 - 3000, kNow - 86400.0 - 100, std::nullopt);
    store->setBilledDays(shoots[1], 0.75);
    expectSameAsPlainReads("filming days moved");
    const auto extras = store->extras(project(1));
    ASSERT_FALSE(extras.empty());
    store->deleteExtra(extras.front().id);
    Extra moved = extras.back();
    moved.amount = 0.1 + 0.2;
    store->saveExtra(moved);
    expectSameAsPlainReads("extras changed");

    // The tracker extends its open row every two seconds and closes it.
    const auto open = store->insertSegment(project(1), Category::color, kNow - 30, kNow - 28);
    ASSERT_TRUE(open);
    for (int i = 0; i < 5; ++i) {
        store->updateEnd(*open, kNow - 26 + 2 * i);
        store->lastEdited();  // reads between the writes
    }
    expectSameAsPlainReads("open row extended");
    store->closeSegment(*open, kNow - 10, QStringLiteral("idle"));
    store->deleteSegment(ids[10]);
    store->deleteSegment(ids[11]);
    expectSameAsPlainReads("closed and deleted");

    // Hand-added time, also ahead of now and across midnight, moved and deleted.
    const auto a = store->addManual(project(2), Category::filming, kNow + 5 * 86400.0, kNow + 5.4 * 86400.0,
                                    QStringLiteral("Shoot"), 600, true, 1.0);
    const auto b = store->addManual(project(3), Category::admin, kNow - 2 * 86400.0 - 1800,
                                    kNow - 2 * 86400.0 + 7200, QStringLiteral("Call"), 0, false, std::nullopt);
    ASSERT_TRUE(a && b);
    expectSameAsPlainReads("hand-added");
    store->updateManual(*b, kNow - 9 * 86400.0, kNow - 9 * 86400.0 + 5000, std::nullopt);
    store->setBilledDays(*a, 0.5);
    expectSameAsPlainReads("hand-added moved");
    store->deleteManual(*a);
    expectSameAsPlainReads("hand-added deleted");

    // Rows another connection writes, one of them with a task this program does not know and
    // one of zero length.
    {
        RawDb raw(path);
        ASSERT_TRUE(raw.exec("INSERT INTO segments(project, category, start, end) VALUES "
                             "('Alpha', 'Sleeping', 1773800000.25, 1773803000.5), "
                             "('Zeta', 'Editing', 1773700000.0, 1773700000.0), "
                             "('Beta spot', 'Color', 1773600000.125, 1773609000.75)"));
    }
    expectSameAsPlainReads("rows from another connection");

    // Bulk changes: a merge, a removal and a project's first row after them.
    ASSERT_TRUE(store->mergeProject(project(4), project(0)));
    expectSameAsPlainReads("merged");
    ASSERT_TRUE(store->removeProject(project(3), false));
    expectSameAsPlainReads("removed");
    track(50);
    store->insertSegment(QStringLiteral("Brand new"), Category::editing, kNow - 100, kNow - 50);
    expectSameAsPlainReads("new rows after bulk changes");

    ASSERT_TRUE(store->resetAll());
    expectSameAsPlainReads("reset");
    EXPECT_TRUE(store->lastEdited().empty());
    track(20);
    expectSameAsPlainReads("rows after the reset");
}

TEST_F(Tallies, AFreshStoreOnTheSameFileReadsTheSame) {
    for (const QString& n : names) store->registerProject(n);
    track(300);
    store->lastEdited();  // tallies made, then kept up to date row by row
    track(40);
    const auto open = store->insertSegment(project(0), Category::editing, kNow - 20, kNow - 18);
    ASSERT_TRUE(open);
    store->updateEnd(*open, kNow);
    store->setPhases(project(1), PhaseQuote{});
    store->saveExtra(Extra{0, project(2), ExtraKind::parking, kNow - 3600, QString(), 12.5});

    Store fresh(path);
    EXPECT_EQ(store->lastEdited(), fresh.lastEdited());
    EXPECT_EQ(store->totals(0, kNow + 1), fresh.totals(0, kNow + 1));
    EXPECT_EQ(store->allProjectInfo(), fresh.allProjectInfo());
    EXPECT_EQ(store->allProjectInfo().at(project(2)).extrasCount, 1);

    // A write through the other store is seen by this one.
    fresh.insertSegment(project(3), Category::audio, kNow - 500, kNow - 100);
    fresh.setBudget(project(3), 12, 80, 0);
    EXPECT_EQ(store->lastEdited().at(project(3)), kNow - 100);
    EXPECT_EQ(store->allProjectInfo().at(project(3)).budgetHours, 12);
    EXPECT_EQ(store->totals(0, kNow + 1), fresh.totals(0, kNow + 1));
}

TEST_F(Tallies, TheRowBeingLengthenedKeepsEveryReadExactAlsoWhenItIsNotTheNewest) {
    for (const QString& n : names) store->registerProject(n);
    track(200);
    store->lastEdited();
    const auto plainProject = [&](const QString& name, double from, double to) {
        return PlainReads(path).totals(from, to)[name];
    };
    // The tracker's pattern: a row opened, lengthened by fractional steps with reads in between,
    // a short one deleted, a new one opened where the last ended.
    double end = kNow - 3000.3;
    auto open = store->insertSegment(project(1), Category::editing, end - 2, end);
    ASSERT_TRUE(open);
    for (int i = 0; i < 40; ++i) {
        end += 2.000000123 + within(0, 0.01);
        store->updateEnd(*open, end);
        if (i % 3 == 0) {
            ASSERT_EQ(store->projectTotals(project(1), 0, kNow + 1), plainProject(project(1), 0, kNow + 1));
            // Windows that cut through the rows (a session, a revision) as the row grows.
            for (const double from : {kNow - 5 * 86400.0, end - 30})
                ASSERT_EQ(store->projectTotals(project(1), from, end + 0.5 * i), plainProject(project(1), from, end + 0.5 * i));
        }
    }
    expectSameAsPlainReads("lengthened");
    store->closeSegment(*open, end - 1.5, QStringLiteral("switch"));  // closed before its last end
    const auto shortRow = store->insertSegment(project(1), Category::color, end - 1.5, end - 1.2);
    ASSERT_TRUE(shortRow);
    store->updateEnd(*shortRow, end - 1.1);
    store->lastEdited();
    store->deleteSegment(*shortRow);  // too short to keep
    expectSameAsPlainReads("closed early, short row deleted");

    // A hand-added row of the same task starting later than the open row: the open row is no
    // longer the last of its task, so its moves cannot be added on in place.
    const auto later = store->addManual(project(1), Category::editing, kNow + 3600.7, kNow + 7200.1,
                                        QStringLiteral("Ahead"), 0, false, std::nullopt);
    ASSERT_TRUE(later);
    open = store->insertSegment(project(1), Category::editing, end, end + 2.3);
    ASSERT_TRUE(open);
    for (int i = 0; i < 10; ++i) {
        end += 2.000000321;
        store->updateEnd(*open, end + 2.3);
        store->lastEdited();
    }
    expectSameAsPlainReads("a later row of the same task");
    EXPECT_EQ(store->projectTotals(project(1), 0, kNow + 86400.0), plainProject(project(1), 0, kNow + 86400.0));
}

TEST_F(Tallies, RevisionWindowsReadInOnePassMatchThePlainReads) {
    const std::vector<qint64> rows = trackWithRevisions();
    // The tracker lengthens a row of the project; then rows of it are deleted and added, each
    // making its tally new, so every window is read again.
    double end = kNow - 500.7;
    const auto open = store->insertSegment(project(1), Category::editing, end - 2, end);
    ASSERT_TRUE(open);
    for (int i = 0; i < 12; ++i) {
        end += 2.000000123 + within(0, 0.01);
        store->updateEnd(*open, end);
        if (i % 4 == 0) expectRevisionsAsPlain("lengthened");
    }
    ASSERT_EQ(rows.size(), 300u);
    store->deleteSegment(rows[4]);  // track() gives every fifth row from the fifth on to project(1)
    store->updateEnd(*open, end + 2.5);
    expectRevisionsAsPlain("a row deleted");
    ASSERT_TRUE(store->addManual(project(1), Category::color, kNow - 6 * 86400.0, kNow - 6 * 86400.0 + 977.3,
                                 QStringLiteral("Mix"), 0, false, std::nullopt));
    store->updateEnd(*open, end + 4.75);
    expectRevisionsAsPlain("a row added");
}

// The rows of the project the tracker counts are kept in memory and follow every change made to
// them; its tally, windows and revision sums come from there. Each step changes that project's
// rows while its open row grows, and every read must still be the plain read's figure.
TEST_F(Tallies, TheTrackedProjectsRowsKeptInMemoryFollowEveryChange) {
    const std::vector<qint64> rows = trackWithRevisions();
    double end = kNow - 900.3;
    auto open = store->insertSegment(project(1), Category::editing, end - 2, end);
    ASSERT_TRUE(open);
    const auto grow = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            end += 2.000000123 + within(0, 0.01);
            store->updateEnd(*open, end);
            store->projectTotals(project(1), kNow - 86400.0, end + 1);  // read between ticks
        }
    };
    const auto step = [&](const char* what, const std::function<void()>& change) {
        change();
        grow(3);
        expectSameAsPlainReads(what);
        expectRevisionsAsPlain(what);
    };
    grow(5);
    store->lastEdited();

    step("rows deleted from the middle of their task", [&] {
        store->deleteSegment(rows[4]);  // track() gives every fifth row from the fifth on to project(1)
        store->deleteSegment(rows[99]);
    });
    std::optional<qint64> manual;
    step("hand-added rows, two starting together", [&] {
        manual = store->addManual(project(1), Category::color, kNow - 6 * 86400.0, kNow - 6 * 86400.0 + 977.3,
                                  QStringLiteral("Mix"), 0, false, std::nullopt);
        store->addManual(project(1), Category::color, kNow - 6 * 86400.0, kNow - 6 * 86400.0 + 12.9, QString(), 0,
                         false, std::nullopt);
        store->addManual(project(1), Category::color, kNow - 6 * 86400.0, kNow - 6 * 86400.0 + 12.9, QString(), 0,
                         false, std::nullopt);
    });
    ASSERT_TRUE(manual);
    step("a hand-added row moved across others", [&] {
        store->updateManual(*manual, kNow - 13 * 86400.0 + 0.77, kNow - 13 * 86400.0 + 3100.1, std::nullopt);
    });
    step("a row lengthened past another that starts with it", [&] {
        const double start = kNow - 2 * 86400.0 + 0.1;
        ASSERT_TRUE(store->insertSegment(project(1), Category::color, start, start + 50.000000000123));
        const auto other = store->insertSegment(project(1), Category::color, start, start + 20.3);
        ASSERT_TRUE(other);
        store->lastEdited();
        store->updateEnd(*other, start + 80.700000000777);
    });
    step("a short row of the open row's task after it, deleted", [&] {
        const auto shortRow = store->insertSegment(project(1), Category::editing, end + 0.5, end + 0.8);
        ASSERT_TRUE(shortRow);
        expectSameAsPlainReads("the open row is not the last of its task");
        store->deleteSegment(*shortRow);
    });
    step("the open row closed early, a new one opened", [&] {
        store->closeSegment(*open, end - 1.3, QStringLiteral("switch"));
        open = store->insertSegment(project(1), Category::audio, end - 1.3, end);
        ASSERT_TRUE(open);
    });
    step("another project merged into it", [&] { ASSERT_TRUE(store->mergeProject(project(3), project(1))); });
    step("a row written by another connection", [&] {
        RawDb raw(path);
        ASSERT_TRUE(raw.exec("INSERT INTO segments(project, category, start, end) VALUES "
                             "('Beta spot', 'Color', 1773800000.125, 1773801234.5)"));
    });
    // A task that is not text (written by another program) sorts apart in the index: the rows
    // are then read from the file again, not kept.
    step("a row whose task is not text", [&] {
        RawDb raw(path);
        ASSERT_TRUE(raw.exec("INSERT INTO segments(project, category, start, end) VALUES "
                             "('Beta spot', X'00FF', 1773790000.5, 1773790100.25)"));
    });
    ASSERT_TRUE(store->mergeProject(project(1), project(4)));
    grow(3);
    expectSameAsPlainReads("merged away into another project");
}

}  // namespace
