// The tracker's decisions, tick by tick, with an injected clock, idle seconds and readings
// on a real store.
#include "tracker/tracker.h"

#include "failing_vfs.h"
#include "print_helpers.h"
#include "segment_rows.h"
#include "store/store.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

namespace {

using Reading = ResolveReader::Reading;

// 10 March 2026, 10:00 in Berlin (09:00 UTC). A literal: statics are made before main()
// sets the time zone.
constexpr double T0 = 1773133200;

struct AwayCall {
    QString project;
    Category task;
    double start;
    double end;
    bool operator==(const AwayCall&) const = default;
    friend void PrintTo(const AwayCall& a, std::ostream* os) {
        *os << "{" << a.project.toStdString() << " " << rawValue(a.task).toStdString() << " "
            << QString::number(a.start, 'f', 1).toStdString() << ".."
            << QString::number(a.end, 'f', 1).toStdString() << "}";
    }
};

class Machine {
public:
    explicit Machine(const QString& name)
        : dbPath(TestEnv::freshDir(name) + QStringLiteral("/track.db")),
          store(dbPath),
          tracker(store, environment()) {
        tracker.setOnStatus([this](const TrackerStatus& status) {
            statuses.push_back(status);
            events.push_back(QStringLiteral("status"));
        });
        tracker.setOnAway([this](const QString& project, Category task, double start, double end) {
            aways.push_back({project, task, start, end});
            events.push_back(QStringLiteral("away"));
        });
    }

    Tracker::Environment environment() {
        Tracker::Environment env;
        env.clock = [this] { return now; };
        env.isExecutable = [this](const QString&) { return toolOk; };
        env.reading = [this](const QString&, double at) -> std::optional<Reading> {
            ++readCalls;
            if (!reading) return std::nullopt;
            Reading fresh = *reading;
            fresh.at = at;
            return fresh;
        };
        env.stopReading = [this] { ++stopCalls; };
        return env;
    }

    // What Resolve reports from now on.
    void show(const QString& project, const QString& page, bool rendering = false) {
        reading = Reading{project, page, rendering, false, 0};
    }
    void silent() { reading.reset(); }

    void tick(double idle = 0, bool running = true) {
        tracker.tick(running, QStringLiteral("/opt/resolve/libs/Fusion/fuscript"), idle, threshold,
                     now);
        QCoreApplication::sendPostedEvents();
    }
    // Moves the clock on and ticks.
    void step(double seconds = 2, double idle = 0) {
        now += seconds;
        tick(idle);
    }
    // Ticks every 2 s until `until` (inclusive), with no idle time.
    void workUntil(double until) {
        while (now + 2 <= until + 1e-9) step();
    }

    std::vector<SegmentRow> rows() { return store.segments(0, 4e9); }
    const TrackerStatus& last() const { return statuses.back(); }
    void sync() {
        tracker.waitForQueue();
        QCoreApplication::sendPostedEvents();
    }

    double now = T0;
    double threshold = 30;
    bool toolOk = true;
    std::optional<Reading> reading;
    int readCalls = 0;
    int stopCalls = 0;
    std::vector<TrackerStatus> statuses;
    std::vector<AwayCall> aways;
    std::vector<QString> events;

    QString dbPath;
    Store store;
    Tracker tracker;
};


const QString film = QStringLiteral("Film");

}  // namespace

TEST(TrackerStatus, DefaultIsTheStartingStatus) {
    const TrackerStatus status;
    EXPECT_EQ(status.state, TrackState::starting);
    EXPECT_FALSE(status.project);
    EXPECT_FALSE(status.category);
    EXPECT_EQ(status.message, QStringLiteral("Starting\u2026"));
    EXPECT_EQ(status.at, 0);
    EXPECT_TRUE(status.today.empty());
    EXPECT_TRUE(status.session.empty());
}

TEST(TrackerTick, WorkExtendsOneSegmentAndAPageChangeJoinsTheNext) {
    Machine m(QStringLiteral("edit-color"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 600);
    ASSERT_EQ(m.rows().size(), 1u);
    EXPECT_EQ(withoutIds(m.rows())[0], row(film, Category::editing, T0, T0 + 600, std::nullopt));
    EXPECT_EQ(m.last().state, TrackState::active);
    EXPECT_EQ(m.last().message, QStringLiteral("Editing"));

    m.show(film, QStringLiteral("color"));
    m.step();
    EXPECT_EQ(withoutIds(m.rows()),
              (std::vector{row(film, Category::editing, T0, T0 + 600, QStringLiteral("switch")),
                           row(film, Category::color, T0 + 600, T0 + 602, std::nullopt)}));
    const TrackerStatus& s = m.last();
    EXPECT_EQ(s.state, TrackState::active);
    EXPECT_EQ(s.project, film);
    EXPECT_EQ(s.category, Category::color);
    EXPECT_EQ(s.message, QStringLiteral("Color"));
    EXPECT_EQ(s.at, T0 + 602);
    EXPECT_EQ(s.today, (std::map<Category, double>{{Category::editing, 600}, {Category::color, 2}}));
    EXPECT_EQ(s.session, (std::map<QString, double>{{film, T0}}));
    EXPECT_EQ(m.statuses.size(), 302u);
}

TEST(TrackerTick, AGapOfMoreThan12SecondsStartsAFreshSegment) {
    Machine m(QStringLiteral("gap"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.step();
    m.step(12);  // exactly 12 s: still joined
    m.step(13, 1);
    EXPECT_EQ(withoutIds(m.rows()),
              (std::vector{row(film, Category::editing, T0, T0 + 14, std::nullopt),
                           row(film, Category::editing, T0 + 26, T0 + 27, std::nullopt)}));
}

TEST(TrackerTick, TodayHoldsOnlyPostProductionTasksOfTheDay) {
    Machine m(QStringLiteral("today"));
    m.store.addManual(film, Category::filming, T0 - 7200, T0 - 3600, QString(), 0, false, std::nullopt);
    m.store.addManual(film, Category::admin, T0 - 3600, T0 - 1800, QString(), 0, false, std::nullopt);
    m.store.addManual(film, Category::audio, T0 - 86400, T0 - 86000, QString(), 0, false, std::nullopt);
    m.show(film, QStringLiteral("fairlight"));
    m.tick();
    m.step();
    EXPECT_EQ(m.last().today, (std::map<Category, double>{{Category::audio, 2}, {Category::admin, 1800}}));
}

TEST(TrackerTick, AQuickLookAtAnotherProjectKeepsNoneOfItsTime) {
    struct Case {
        double stayOnB;
        bool kept;
    };
    for (const Case c : {Case{60, false}, Case{118, false}, Case{122, true}}) {
        Machine m(QStringLiteral("quick-look"));
        m.show(QStringLiteral("A"), QStringLiteral("edit"));
        m.tick();
        m.workUntil(T0 + 200);
        m.show(QStringLiteral("B"), QStringLiteral("edit"));
        m.workUntil(T0 + 200 + c.stayOnB);
        m.show(QStringLiteral("A"), QStringLiteral("edit"));
        m.step();
        std::vector<SegmentRow> expected{
            row(QStringLiteral("A"), Category::editing, T0, T0 + 200, QStringLiteral("switch"))};
        if (c.kept)
            expected.push_back(row(QStringLiteral("B"), Category::editing, T0 + 202,
                                   T0 + 200 + c.stayOnB, QStringLiteral("switch")));
        expected.push_back(row(QStringLiteral("A"), Category::editing, T0 + 202 + c.stayOnB,
                               T0 + 202 + c.stayOnB, std::nullopt));
        EXPECT_EQ(withoutIds(m.rows()), expected) << "stay " << c.stayOnB;
        EXPECT_EQ(m.last().session.size(), 2u);
    }
}

TEST(TrackerTick, IdleClosesAtTheLastInputAndALongAbsenceIsHandedOn) {
    struct Case {
        double absence;             // from the last input to the return
        QString returnTo;
        bool handedOn;
    };
    for (const Case& c : {Case{180, film, true}, Case{90, film, false},
                          Case{180, QStringLiteral("Other"), false}}) {
        Machine m(QStringLiteral("away"));
        m.show(film, QStringLiteral("color"));
        m.tick();
        m.workUntil(T0 + 10);
        for (double idle = 2; idle < 30; idle += 2) m.step(2, idle);  // not yet idle: counting
        EXPECT_EQ(m.last().state, TrackState::active);
        m.step(2, 30);
        EXPECT_EQ(m.last().state, TrackState::idle);
        EXPECT_EQ(m.last().message, QStringLiteral("Idle \u2013 no input for 30s"));
        EXPECT_FALSE(m.last().category);
        EXPECT_FALSE(m.tracker.openSegment());
        EXPECT_EQ(withoutIds(m.rows()),
                  (std::vector{row(film, Category::color, T0, T0 + 10, QStringLiteral("idle"))}));

        m.now = T0 + 10 + c.absence - 2;
        m.tick(c.absence - 2);  // still away
        m.events.clear();
        m.show(c.returnTo, QStringLiteral("edit"));
        m.now = T0 + 10 + c.absence + 0.5;
        m.tick(0.5);
        if (c.handedOn) {
            EXPECT_EQ(m.aways, (std::vector{AwayCall{film, Category::color, T0 + 10, T0 + 10 + c.absence}}));
            EXPECT_EQ(m.events, (std::vector<QString>{"away", "status"}));
        } else {
            EXPECT_TRUE(m.aways.empty()) << c.absence << " " << c.returnTo.toStdString();
        }
        EXPECT_EQ(m.last().state, TrackState::active);
        ASSERT_TRUE(m.tracker.openSegment());
        EXPECT_EQ(m.tracker.openSegment()->start, m.now - 0.5);
    }
}

TEST(TrackerTick, LockingClosesAtTheLockAndRecentInputUnlocks) {
    Machine m(QStringLiteral("lock"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 10);
    m.tracker.setLocked(true, T0 + 7);
    m.sync();
    EXPECT_FALSE(m.tracker.openSegment());
    EXPECT_EQ(withoutIds(m.rows()),
              (std::vector{row(film, Category::editing, T0, T0 + 7, QStringLiteral("lock"))}));
    m.step(2, 5);
    EXPECT_EQ(m.last().state, TrackState::idle);
    EXPECT_EQ(m.last().message, QStringLiteral("Screen locked \u2013 not counting"));
    EXPECT_EQ(m.last().project, film);
    m.tracker.setLocked(true, T0 + 100);  // already locked: nothing changes
    m.now = T0 + 300;
    m.tick(250);
    EXPECT_EQ(m.last().state, TrackState::idle);
    EXPECT_TRUE(m.aways.empty());

    m.now = T0 + 302;
    m.tick(1.5);  // input while still flagged locked (not by the session: a sleeping display)
    EXPECT_EQ(m.last().state, TrackState::active);
    EXPECT_EQ(m.aways, (std::vector{AwayCall{film, Category::editing, T0 + 7, T0 + 300.5}}));
    EXPECT_EQ(m.rows().size(), 2u);
}

TEST(TrackerTick, InputOnTheLockScreenNeverResumes) {
    Machine m(QStringLiteral("lock-screen"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 10);
    m.tracker.setSessionLocked(true);
    m.tracker.setLocked(true, T0 + 10);
    m.sync();
    // Typing the password resets the idle time while the session is still locked.
    for (const double idle : {0.0, 1.0, 0.5, 40.0, 1.9}) {
        m.step(2, idle);
        EXPECT_EQ(m.last().state, TrackState::idle) << idle;
        EXPECT_EQ(m.last().message, QStringLiteral("Screen locked \u2013 not counting"));
    }
    EXPECT_FALSE(m.tracker.openSegment());
    EXPECT_TRUE(m.aways.empty());
    EXPECT_EQ(m.rows().size(), 1u);

    // The unlock itself resumes.
    m.now = T0 + 400;
    m.tracker.setSessionLocked(false);
    m.tracker.setLocked(false, m.now);
    m.tick(1);
    EXPECT_EQ(m.last().state, TrackState::active);
    EXPECT_EQ(m.aways, (std::vector{AwayCall{film, Category::editing, T0 + 10, T0 + 399}}));
}

TEST(TrackerTick, ARenderCountsWhileLockedAndIsDroppedWhenItEndsBeforeTheReturn) {
    Machine m(QStringLiteral("render-lock"));
    m.show(film, QStringLiteral("deliver"), true);
    m.tick();
    m.workUntil(T0 + 10);
    EXPECT_EQ(m.last().state, TrackState::export_);
    EXPECT_EQ(m.last().category, Category::export_);
    EXPECT_EQ(m.last().message, QStringLiteral("Rendering"));
    m.tracker.setLocked(true, T0 + 11);
    m.step(2, 12);
    EXPECT_EQ(m.last().state, TrackState::export_);
    EXPECT_EQ(m.last().message, QStringLiteral("Rendering \u2013 screen locked"));
    for (int i = 0; i < 14; ++i) m.step(2, 40);
    EXPECT_TRUE(m.tracker.openSegment());

    m.show(film, QStringLiteral("deliver"), false);  // the render ends, screen still locked
    m.step(2, 80);
    EXPECT_EQ(m.last().state, TrackState::idle);
    EXPECT_EQ(withoutIds(m.rows()),
              (std::vector{row(film, Category::export_, T0, T0 + 10, QStringLiteral("lock"))}));
}

TEST(TrackerTick, ARenderWhileIdleIsCutBackToTheLastInputWhenItEnds) {
    Machine m(QStringLiteral("render-idle"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 4);
    m.show(film, QStringLiteral("edit"), true);  // render starts while the user works
    m.workUntil(T0 + 10);
    for (double idle = 2; idle <= 60; idle += 2) m.step(2, idle);  // user gone, render goes on
    EXPECT_EQ(m.last().state, TrackState::export_);
    EXPECT_EQ(m.last().message, QStringLiteral("Rendering"));
    m.show(film, QStringLiteral("edit"), false);
    m.step(2, 62);
    EXPECT_EQ(m.last().state, TrackState::idle);
    EXPECT_EQ(withoutIds(m.rows()),
              (std::vector{row(film, Category::editing, T0, T0 + 4, QStringLiteral("switch")),
                           row(film, Category::export_, T0 + 4, T0 + 10, QStringLiteral("idle"))}));
}

TEST(TrackerTick, ARenderThatBeganAfterTheLastInputIsDeleted) {
    Machine m(QStringLiteral("render-late"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 10);
    m.step(30, 30);  // idle: editing closed at the last input, T0 + 10
    m.show(film, QStringLiteral("deliver"), true);
    m.step(2, 32);
    m.step(2, 34);
    EXPECT_EQ(m.last().state, TrackState::export_);
    m.show(film, QStringLiteral("deliver"), false);
    m.step(2, 36);
    EXPECT_EQ(withoutIds(m.rows()),
              (std::vector{row(film, Category::editing, T0, T0 + 10, QStringLiteral("idle"))}));
    m.show(film, QStringLiteral("edit"));
    m.step(200, 0);  // back after 3+ minutes: the absence began at the last input
    EXPECT_EQ(m.aways, (std::vector{AwayCall{film, Category::editing, T0 + 10, T0 + 246}}));
}

TEST(TrackerTick, QuittingResolveClosesWithStopAndEmptiesTheSession) {
    Machine m(QStringLiteral("quit"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 130);
    m.step(2, 0);
    m.now += 2;
    m.tick(0, false);
    const TrackerStatus& s = m.last();
    EXPECT_EQ(s.state, TrackState::off);
    EXPECT_EQ(s.message, QStringLiteral("Resolve isn't running"));
    EXPECT_FALSE(s.project);
    EXPECT_TRUE(s.session.empty());
    EXPECT_TRUE(s.today.empty());
    EXPECT_EQ(m.stopCalls, 1);
    EXPECT_EQ(withoutIds(m.rows()),
              (std::vector{row(film, Category::editing, T0, T0 + 132, QStringLiteral("stop"))}));
    m.step();  // Resolve again: a new session
    EXPECT_EQ(m.last().session, (std::map<QString, double>{{film, T0 + 136}}));
}

TEST(TrackerTick, NoProjectOpen) {
    for (const QString& name : {QString(), QStringLiteral("Untitled Project"),
                               QStringLiteral("New Project 3"), QStringLiteral("untitled project 12")}) {
        Machine m(QStringLiteral("no-project"));
        m.show(film, QStringLiteral("edit"));
        m.tick();
        m.workUntil(T0 + 130);
        m.show(name, QStringLiteral("edit"));
        m.step();
        EXPECT_EQ(m.last().state, TrackState::off) << name.toStdString();
        EXPECT_EQ(m.last().message, QStringLiteral("No project open in Resolve"));
        EXPECT_FALSE(m.last().project);
        EXPECT_EQ(withoutIds(m.rows()),
                  (std::vector{row(film, Category::editing, T0, T0 + 130, QStringLiteral("switch"))}));
        m.step();
        EXPECT_EQ(m.rows().size(), 1u);
    }
    // A project whose page was never seen.
    Machine m(QStringLiteral("no-page"));
    m.show(film, QString());
    m.tick();
    EXPECT_EQ(m.last().state, TrackState::off);
    EXPECT_EQ(m.last().message, QStringLiteral("No project open in Resolve"));
    EXPECT_TRUE(m.rows().empty());
}

TEST(TrackerTick, AnEmptyPageGoesOnWithTheLastPageSeen) {
    Machine m(QStringLiteral("last-page"));
    m.show(film, QStringLiteral("color"));
    m.tick();
    m.show(film, QString());
    m.step();
    EXPECT_EQ(m.last().category, Category::color);
    m.show(film, QString(), true);  // an empty page while rendering is not stored
    m.step();
    EXPECT_EQ(m.last().category, Category::export_);
    EXPECT_EQ(m.rows().size(), 2u);
}

TEST(TrackerTick, IgnoredAndCompletedProjectsGetNoTime) {
    Machine m(QStringLiteral("ignored"));
    m.store.setIgnored(QStringLiteral("Skip"), true);
    m.show(QStringLiteral("Skip"), QStringLiteral("edit"));
    m.tick();
    m.step();
    EXPECT_EQ(m.last().state, TrackState::ignored);
    EXPECT_EQ(m.last().project, QStringLiteral("Skip"));
    EXPECT_EQ(m.last().message,
              QStringLiteral("Not tracked \u2013 you removed this project from the tracker"));
    EXPECT_TRUE(m.rows().empty());

    m.show(film, QStringLiteral("edit"));
    m.workUntil(T0 + 140);
    m.store.setCompleted(film, T0 - 86400);
    m.step();
    EXPECT_EQ(m.last().state, TrackState::completed);
    EXPECT_EQ(m.last().message,
              QStringLiteral("Completed on Yesterday 10:00 \u2013 opening it isn't counted"));
    EXPECT_EQ(withoutIds(m.rows()),
              (std::vector{row(film, Category::editing, T0 + 4, T0 + 140, QStringLiteral("completed"))}));
    m.step();
    EXPECT_EQ(m.rows().size(), 1u);
}

TEST(TrackerTick, TheFourthTickWithoutAReadingReports) {
    Machine m(QStringLiteral("missing"));
    m.tick();
    m.step();
    m.step();
    EXPECT_TRUE(m.statuses.empty());
    m.step();
    ASSERT_EQ(m.statuses.size(), 1u);
    EXPECT_EQ(m.last().state, TrackState::error);
    EXPECT_EQ(m.last().message, QStringLiteral("Waiting for Resolve\u2026"));

    // A render with no page leaves no good reading: silence keeps the segment for three ticks.
    Machine r(QStringLiteral("missing-render"));
    r.show(film, QString(), true);
    r.tick();
    r.step();
    r.silent();
    for (int i = 0; i < 3; ++i) r.step();
    EXPECT_EQ(r.statuses.size(), 2u);
    ASSERT_TRUE(r.tracker.openSegment());
    EXPECT_EQ(r.tracker.openSegment()->end, T0 + 2);
    r.step();
    EXPECT_EQ(r.last().message, QStringLiteral("Waiting for Resolve\u2026"));
    EXPECT_EQ(withoutIds(r.rows()), (std::vector{row(film, Category::export_, T0, T0 + 2, std::nullopt)}));
}

TEST(TrackerTick, TheLastGoodReadingBridgesSilenceFor900Seconds) {
    Machine m(QStringLiteral("last-good"));
    m.show(film, QStringLiteral("color"), true);
    m.tick();
    m.silent();
    for (int i = 0; i < 5; ++i) m.step();
    EXPECT_EQ(m.last().state, TrackState::active);  // never as rendering
    EXPECT_EQ(m.last().category, Category::color);
    EXPECT_EQ(m.statuses.size(), 6u);
    m.now = T0 + 899;
    m.tick();
    EXPECT_EQ(m.last().state, TrackState::active);
    m.now = T0 + 900;
    m.tick();
    EXPECT_EQ(m.last().message, QStringLiteral("Waiting for Resolve\u2026"));
    EXPECT_FALSE(m.tracker.openSegment());
}

TEST(TrackerTick, ErrorsCloseTheSegmentWithoutAReason) {
    struct Case {
        const char* name;
        std::function<void(Machine&)> cause;
        QString message;
    };
    const std::vector<Case> cases = {
        {"no resolve", [](Machine& m) { m.reading = Reading{QString(), QString(), false, true, 0}; },
         QStringLiteral("Can't reach Resolve. In Resolve: Preferences \u203A System \u203A General "
                        "\u203A External scripting using: Local")},
        {"tool missing", [](Machine& m) { m.toolOk = false; },
         QStringLiteral("Can't find Resolve's scripting tool")},
    };
    for (const Case& c : cases) {
        Machine m(QStringLiteral("errors"));
        m.show(film, QStringLiteral("edit"));
        m.tick();
        m.workUntil(T0 + 130);
        c.cause(m);
        const int reads = m.readCalls;
        m.step();
        EXPECT_EQ(m.last().state, TrackState::error) << c.name;
        EXPECT_EQ(m.last().message, c.message) << c.name;
        EXPECT_FALSE(m.last().project);
        EXPECT_EQ(withoutIds(m.rows()),
                  (std::vector{row(film, Category::editing, T0, T0 + 130, std::nullopt)}))
            << c.name;
        if (!m.toolOk) {
            EXPECT_EQ(m.readCalls, reads);
        }
    }
}

TEST(TrackerOperations, PauseWinsOverRenderingUntilResumed) {
    Machine m(QStringLiteral("pause"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 130);
    m.tracker.setPaused(true);
    m.sync();
    EXPECT_EQ(withoutIds(m.rows()),
              (std::vector{row(film, Category::editing, T0, T0 + 130, QStringLiteral("pause"))}));
    m.show(film, QStringLiteral("deliver"), true);
    m.step();
    EXPECT_EQ(m.last().state, TrackState::paused);
    EXPECT_EQ(m.last().message, QStringLiteral("Paused \u2013 click DaVinci Resolve to continue"));
    EXPECT_EQ(m.rows().size(), 1u);
    m.tracker.setPaused(false);
    m.step();
    EXPECT_EQ(m.last().state, TrackState::export_);
    EXPECT_EQ(m.rows().size(), 2u);
}

TEST(TrackerOperations, SplitNowClosesAndTheNextTickOpensAnew) {
    Machine m(QStringLiteral("split"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.tracker.splitNow();  // a segment of no length is deleted, not closed
    m.sync();
    EXPECT_TRUE(m.rows().empty());
    m.step(2, 1);
    m.workUntil(T0 + 10);
    m.tracker.splitNow();
    m.step(2, 1);
    m.tracker.splitNow(QStringLiteral("completed"));
    m.sync();
    EXPECT_EQ(withoutIds(m.rows()),
              (std::vector{row(film, Category::editing, T0 + 1, T0 + 10, QStringLiteral("revision")),
                           row(film, Category::editing, T0 + 11, T0 + 12, QStringLiteral("completed"))}));
}

TEST(TrackerOperations, RemoveFromSessionAndResumeNow) {
    Machine m(QStringLiteral("session"));
    m.show(QStringLiteral("A"), QStringLiteral("edit"));
    m.tick();
    m.show(QStringLiteral("B"), QStringLiteral("edit"));
    m.step();
    EXPECT_EQ(m.last().session.size(), 2u);
    m.tracker.removeFromSession(QStringLiteral("A"));
    m.step();
    EXPECT_EQ(m.last().session, (std::map<QString, double>{{QStringLiteral("B"), T0 + 2}}));

    m.workUntil(T0 + 20);
    m.step(30, 30);  // idle: an absence begins
    m.tracker.resumeNow();
    m.step(200, 0);
    EXPECT_TRUE(m.aways.empty());
}

TEST(TrackerFaults, AnInsertThatAddsNoRowLeavesNoOpenSegment) {
    Machine m(QStringLiteral("insert-fails"));
    m.show(QStringLiteral("A"), QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 130);
    m.show(QStringLiteral("B"), QStringLiteral("edit"));
    m.step();
    m.workUntil(T0 + 260);  // A [T0, T0+130] and B [T0+130, T0+260] stay

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m.dbPath.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON segments "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    m.show(QStringLiteral("B"), QStringLiteral("color"));
    m.step();
    EXPECT_FALSE(m.tracker.openSegment());
    m.workUntil(T0 + 300);
    m.tracker.splitNow();
    m.tracker.setPaused(true);
    m.step();
    m.tracker.stop();
    EXPECT_EQ(withoutIds(m.rows()),
              (std::vector{row(QStringLiteral("A"), Category::editing, T0, T0 + 130, QStringLiteral("switch")),
                           row(QStringLiteral("B"), Category::editing, T0 + 132, T0 + 260,
                               QStringLiteral("switch"))}));
    sqlite3_close(db);
}

TEST(TrackerFaults, AClockThatStepsBackNeverStoresAnInvertedSegment) {
    Machine m(QStringLiteral("clock-back"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 130);
    m.now = T0 + 50;  // the wall clock is set back
    m.tick();
    m.step();
    m.now = T0 - 3600;
    m.tick();
    m.show(film, QStringLiteral("color"));  // leaving for another task and back
    m.step();
    m.show(QStringLiteral("Other"), QStringLiteral("color"));
    m.step();
    m.tracker.stop();
    const std::vector<SegmentRow> rows = m.rows();
    ASSERT_FALSE(rows.empty());
    for (const SegmentRow& r : rows) EXPECT_LE(r.start, r.end) << r.id;
    // What was counted before the step back is kept as it was.
    const auto first = std::find_if(rows.begin(), rows.end(), [](const SegmentRow& r) { return r.start == T0; });
    ASSERT_NE(first, rows.end());
    EXPECT_EQ(withoutIds({*first})[0], row(film, Category::editing, T0, T0 + 130, std::nullopt));
}

TEST(TrackerFaults, StopClosesWithStopAndAQueuedTickStartsNothing) {
    Machine m(QStringLiteral("stop"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 130);
    const int reads = m.readCalls;
    // Hold the queue until stop() has begun, with a tick queued behind the hold.
    m.tracker.post([&] {
        while (!m.tracker.stopping()) std::this_thread::yield();
    });
    m.tracker.post([&] { m.tracker.tick(true, QStringLiteral("/x"), 0, 30, T0 + 132); });
    m.tracker.stop();
    EXPECT_EQ(m.readCalls, reads);
    EXPECT_EQ(m.stopCalls, 1);
    EXPECT_EQ(withoutIds(m.rows()),
              (std::vector{row(film, Category::editing, T0, T0 + 130, QStringLiteral("stop"))}));
}

TEST(TrackerFaults, LeavingAQuickLookDeletesOnlyTheTrackersOwnRows) {
    Machine m(QStringLiteral("reused-id"));
    m.show(QStringLiteral("A"), QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 200);
    m.show(QStringLiteral("B"), QStringLiteral("edit"));
    m.step();  // B's first segment has no length yet
    m.tracker.setPaused(true);  // ... so pausing deletes it, and its id is free again
    m.sync();
    const std::optional<qint64> manual = m.store.addManual(
        QStringLiteral("Client work"), Category::admin, T0 - 7200, T0 - 3600, QString(), 0, false,
        std::nullopt);
    ASSERT_TRUE(manual);
    m.tracker.setPaused(false);
    m.show(QStringLiteral("A"), QStringLiteral("edit"));
    m.step();  // B left after 2 s: its segments go, nobody else's
    const std::vector<SegmentRow> rows = m.rows();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const SegmentRow& r) {
        return r.id == *manual && r.project == QStringLiteral("Client work");
    }));
}

TEST(TrackerFaults, AClockSetBackLosesNoCountedWork) {
    // Going idle just after the step back: the segment keeps what it had counted.
    Machine idle(QStringLiteral("clock-back-idle"));
    idle.show(film, QStringLiteral("edit"));
    idle.tick();
    idle.workUntil(T0 + 130);
    idle.now = T0 - 3600;
    idle.tick(30);
    EXPECT_EQ(idle.last().state, TrackState::idle);
    EXPECT_EQ(withoutIds(idle.rows()),
              (std::vector{row(film, Category::editing, T0, T0 + 130, QStringLiteral("idle"))}));

    // A project opened just before the step back and worked on for an hour after it is no
    // quick look when it is left once the clock has caught up again.
    Machine m(QStringLiteral("clock-back-visit"));
    m.show(QStringLiteral("A"), QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 200);
    m.show(QStringLiteral("B"), QStringLiteral("edit"));
    m.step();  // B opened at T0 + 202
    m.now = T0 - 3400;
    for (m.tick(); m.now < T0 + 250;) m.step(10);
    m.show(QStringLiteral("A"), QStringLiteral("edit"));
    m.step();
    double onB = 0;
    for (const SegmentRow& r : m.rows())
        if (r.project == QStringLiteral("B")) onB += r.end - r.start;
    EXPECT_GE(onB, 3600);
}

// The user deletes the live row and adds time by hand, which SQLite gives the freed id: the
// tracker's later writes under that id, and the drop of the short visit, leave the entry alone.
TEST(TrackerTick, AHandAddedEntryOnAReusedIdIsNeverTouched) {
    Machine m(QStringLiteral("reused-id"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 10);
    const auto open = m.tracker.openSegment();
    ASSERT_TRUE(open);
    m.store.deleteSegment(open->id);
    const auto manual = m.store.addManual(film, Category::admin, T0 - 7200, T0 - 3600, QStringLiteral("call"), 0,
                                          false, std::nullopt);
    ASSERT_EQ(manual, open->id);
    m.workUntil(T0 + 20);
    m.show(QStringLiteral("Other"), QStringLiteral("edit"));  // back out within 120 s
    m.step();
    m.show(film, QStringLiteral("color"));
    m.step();  // a short visit of Other, dropped with its tracked rows

    const auto entries = m.store.manualEntries(film);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, *manual);
    EXPECT_EQ(entries[0].start, T0 - 7200);
    EXPECT_EQ(entries[0].end, T0 - 3600);
    EXPECT_EQ(entries[0].note, QStringLiteral("call"));
}

// Idle, a render starts, the user comes back while it runs: the absence ends at the return,
// and it is reported once.
TEST(TrackerTick, BackDuringARenderEndsTheAbsenceAtTheReturn) {
    Machine m(QStringLiteral("render-return"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 10);
    for (double idle = 2; idle <= 50; idle += 2) m.step(2, idle);  // gone since T0 + 10
    EXPECT_EQ(m.last().state, TrackState::idle);
    m.show(film, QStringLiteral("deliver"), true);
    for (double idle = 52; idle <= 190; idle += 2) m.step(2, idle);
    EXPECT_EQ(m.last().state, TrackState::export_);
    EXPECT_TRUE(m.aways.empty());

    m.step(2, 1);  // input at T0 + 201, the render still runs
    EXPECT_EQ(m.aways, (std::vector{AwayCall{film, Category::editing, T0 + 10, T0 + 201}}));
    for (int i = 0; i < 5; ++i) m.step(2, 0.5);
    m.show(film, QStringLiteral("edit"), false);
    m.step(2, 0.5);
    EXPECT_EQ(m.last().state, TrackState::active);
    EXPECT_EQ(m.aways.size(), 1u);
}

namespace {

// Another program's connection holding the write lock of the database.
class LockHolder {
public:
    explicit LockHolder(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &db_);
        locked_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE; INSERT INTO break_notes(start, note) VALUES (1, 'x')", nullptr,
                               nullptr, nullptr) == SQLITE_OK;
    }
    ~LockHolder() {
        release();
        sqlite3_close_v2(db_);
    }
    bool locked() const { return locked_; }
    void release() {
        if (locked_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        locked_ = false;
    }

private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

}  // namespace

TEST(TrackerUnderFaults, ABusyDatabaseLosesNothingAndTheJoinedSpanIsWrittenOnceItIsFree) {
    Machine m(QStringLiteral("busy-db"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 20);
    LockHolder other(m.dbPath);
    ASSERT_TRUE(other.locked());

    m.workUntil(T0 + 40);
    EXPECT_EQ(m.last().state, TrackState::active);
    EXPECT_EQ(m.last().notSaved, TrackerMessages::notSavedBusy);
    // What the store has not taken yet still counts today.
    EXPECT_EQ(m.last().today.at(Category::editing), 40);
    // A switch while busy: the closed span and the new one wait in memory.
    m.show(film, QStringLiteral("color"));
    m.workUntil(T0 + 60);
    EXPECT_EQ(m.last().state, TrackState::active);
    EXPECT_EQ(m.last().today.at(Category::color), 20);
    EXPECT_EQ(withoutIds(m.rows()), (std::vector{row(film, Category::editing, T0, T0 + 20, std::nullopt)}));

    other.release();
    m.step();
    EXPECT_FALSE(m.last().notSaved);
    EXPECT_EQ(withoutIds(m.rows()),
              (std::vector{row(film, Category::editing, T0, T0 + 40, QStringLiteral("switch")),
                           row(film, Category::color, T0 + 40, T0 + 62, std::nullopt)}));
    m.tracker.stop();
    EXPECT_EQ(m.rows().back().reason, QStringLiteral("stop"));
}

TEST(TrackerUnderFaults, AFullDiskKeepsCountingAndSavesWhenThereIsRoomAgain) {
    FailingVfs disk;
    {
        Machine m(QStringLiteral("full-disk"));
        m.show(film, QStringLiteral("edit"));
        disk.full = true;
        m.tick();  // even the first row cannot be written
        m.workUntil(T0 + 130);
        EXPECT_EQ(m.last().state, TrackState::active);
        EXPECT_EQ(m.last().notSaved, TrackerMessages::notSavedFull);
        EXPECT_EQ(m.last().today.at(Category::editing), 130);
        // Leaving Resolve closes the span; it waits for room with its reason.
        m.now += 2;
        m.tick(0, false);
        EXPECT_EQ(m.last().notSaved, TrackerMessages::notSavedFull);
        EXPECT_TRUE(m.rows().empty());

        disk.full = false;
        m.now += 2;
        m.tick(0, false);
        EXPECT_FALSE(m.last().notSaved);
        EXPECT_EQ(withoutIds(m.rows()), (std::vector{row(film, Category::editing, T0, T0 + 130, QStringLiteral("stop"))}));
    }
}

// However a tick comes late (the application stalled, its process was stopped, the machine
// slept), the open segment is not lengthened across the gap: time the tracker did not see is
// not counted. Work goes on in a new segment.
TEST(TrackerUnderFaults, ALateTickNeverLengthensTheSegmentOverTheGap) {
    struct Case {
        const char* name;
        double gap;        // from the last tick at T0 + 10 to the late one
        double idle;       // at the late tick
        bool lockedMeanwhile;
        std::vector<SegmentRow> expected;
    };
    const Case cases[] = {
        {"a stall of 38 s", 38, 1, false,
         {row(film, Category::editing, T0, T0 + 10, std::nullopt),
          row(film, Category::editing, T0 + 47, T0 + 48, std::nullopt)}},
        {"a stall of 790 s, back 1 s before the tick", 790, 1, false,
         {row(film, Category::editing, T0, T0 + 10, std::nullopt),
          row(film, Category::editing, T0 + 799, T0 + 800, std::nullopt)}},
        {"idle through it", 38, 40, false, {row(film, Category::editing, T0, T0 + 8, QStringLiteral("idle"))}},
        {"locked meanwhile", 38, 1, true,
         {row(film, Category::editing, T0, T0 + 10, QStringLiteral("lock")),
          row(film, Category::editing, T0 + 47, T0 + 48, std::nullopt)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m(QStringLiteral("late-tick"));
        m.show(film, QStringLiteral("edit"));
        m.tick();
        m.workUntil(T0 + 10);
        if (c.lockedMeanwhile) {
            m.tracker.setLocked(true, T0 + 15);
            m.tracker.setLocked(false, T0 + 40);
        }
        m.step(c.gap, c.idle);
        EXPECT_EQ(withoutIds(m.rows()), c.expected);
    }
}

TEST(TrackerUnderFaults, AnUnusableReadingStopsCountingAndTheLastGoodOneNoLongerStandsIn) {
    Machine m(QStringLiteral("unusable"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 20);
    m.reading = Reading{QString(), QString(), false, false, 0, true};
    m.step();
    EXPECT_EQ(m.last().state, TrackState::error);
    EXPECT_EQ(m.last().message, TrackerMessages::unreadable);
    EXPECT_FALSE(m.tracker.openSegment());
    // Silence afterwards is not bridged by the reading from before the garbage.
    m.silent();
    m.workUntil(T0 + 60);
    EXPECT_FALSE(m.tracker.openSegment());
    EXPECT_EQ(m.last().message, TrackerMessages::waiting);
    EXPECT_EQ(withoutIds(m.rows()), (std::vector{row(film, Category::editing, T0, T0 + 20, std::nullopt)}));
}

TEST(TrackerUnderFaults, TheBridgeStopsWhenTheToolChangesOrIsRefused) {
    Machine m(QStringLiteral("tool-change"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 10);
    const int before = m.stopCalls;
    m.now += 2;
    m.tracker.tick(true, QStringLiteral("/srv/other/libs/Fusion/fuscript"), 0, m.threshold, m.now);
    m.sync();
    EXPECT_EQ(m.stopCalls, before + 1);
    EXPECT_EQ(m.last().state, TrackState::active);

    const QString refused = QStringLiteral("/home/x/resolve/libs/Fusion/fuscript");
    m.now += 2;
    m.tracker.tick(true, std::nullopt, 0, m.threshold, m.now, refused);
    m.sync();
    EXPECT_EQ(m.stopCalls, before + 2);
    EXPECT_EQ(m.last().state, TrackState::error);
    EXPECT_EQ(m.last().message, QStringLiteral("Resolve's scripting tool isn't safe to run: ") + refused);
    EXPECT_FALSE(m.tracker.openSegment());
}

// A short visit left while the database is busy: its removal waits in memory. Meanwhile the
// user deletes the row and adds time by hand under the freed id; the removal, written once the
// database is free, leaves that entry alone.
TEST(TrackerUnderFaults, AWaitingRemovalNeverDeletesAHandAddedEntryOnTheReusedId) {
    Machine m(QStringLiteral("busy-reused-id"));
    m.show(film, QStringLiteral("edit"));
    m.tick();
    m.workUntil(T0 + 20);
    const auto open = m.tracker.openSegment();
    ASSERT_TRUE(open);
    LockHolder other(m.dbPath);
    ASSERT_TRUE(other.locked());
    m.show(QStringLiteral("Other"), QStringLiteral("edit"));
    m.step();  // film left within the grace time: its row is to be dropped
    EXPECT_EQ(m.last().notSaved, TrackerMessages::notSavedBusy);

    other.release();
    EXPECT_EQ(m.store.deleteSegment(open->id), Store::WriteProblem::none);
    const auto manual = m.store.addManual(film, Category::admin, T0 - 7200, T0 - 3600, QStringLiteral("call"), 0,
                                          false, std::nullopt);
    ASSERT_EQ(manual, open->id);
    m.step();
    EXPECT_FALSE(m.last().notSaved);

    const auto entries = m.store.manualEntries(film);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, *manual);
    EXPECT_EQ(entries[0].start, T0 - 7200);
    EXPECT_EQ(entries[0].end, T0 - 3600);
    std::vector<SegmentRow> tracked;
    for (const SegmentRow& r : m.rows())
        if (r.id != *manual) tracked.push_back(r);
    EXPECT_EQ(withoutIds(tracked),
              (std::vector{row(QStringLiteral("Other"), Category::editing, T0 + 22, T0 + 24, std::nullopt)}));
}

namespace {

// Rows that make sense together: each closed after it starts, none overlapping another.
void expectSaneRows(const std::vector<SegmentRow>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_LT(rows[i].start, rows[i].end) << i;
        if (i > 0) { EXPECT_LE(rows[i - 1].end, rows[i].start) << i; }
    }
}

}  // namespace

// Every way the open segment ends, each after two minutes of work on one project and followed by
// more work, so that the closing, the dropping and the reopening paths all run on a real store.
TEST(TrackerEndings, EveryWayASegmentEndsClosesItOnceAndTrackingGoesOn) {
    struct Ending {
        const char* name;
        std::function<void(Machine&)> end;
        std::optional<QString> reason;  // of the film's editing row; nullopt: the row ends open
        double end_;                    // where that row ends
    };
    const QString other = QStringLiteral("Other");
    const std::vector<Ending> endings = {
        {"another project", [&](Machine& m) { m.show(other, QStringLiteral("edit")); m.step(); },
         QStringLiteral("switch"), T0 + 130},
        {"another task", [](Machine& m) { m.show(film, QStringLiteral("color")); m.step(); },
         QStringLiteral("switch"), T0 + 130},
        {"idle", [](Machine& m) { m.step(30, 30); }, QStringLiteral("idle"), T0 + 130},
        {"lock", [](Machine& m) { m.tracker.setLocked(true, T0 + 129); m.step(2, 3); },
         QStringLiteral("lock"), T0 + 129},
        {"sleep",
         [](Machine& m) {
             m.tracker.setLocked(true, T0 + 130);
             m.now += 3600;
             m.tick(3600);
             m.tracker.setLocked(false, m.now);
         },
         QStringLiteral("lock"), T0 + 130},
        {"pause",
         [](Machine& m) {
             m.tracker.setPaused(true);
             m.step();
             m.tracker.setPaused(false);
         },
         QStringLiteral("pause"), T0 + 130},
        {"revision", [](Machine& m) { m.tracker.splitNow(); m.sync(); }, QStringLiteral("revision"), T0 + 130},
        {"completed",
         [](Machine& m) {
             m.store.setCompleted(film, T0 - 86400);
             m.step();
             m.store.setCompleted(film, std::nullopt);
         },
         QStringLiteral("completed"), T0 + 130},
        {"Resolve quits", [](Machine& m) { m.now += 2; m.tick(0, false); }, QStringLiteral("stop"), T0 + 130},
        {"no reading", [](Machine& m) {
             m.reading = Reading{QString(), QString(), false, false, 0, true};
             m.step();
         }, std::nullopt, T0 + 130},
        {"a render that ends while away",
         [](Machine& m) {
             m.step(30, 30);
             m.show(film, QStringLiteral("deliver"), true);
             for (int i = 0; i < 4; ++i) m.step(2, 32 + 2 * i);
             m.show(film, QStringLiteral("edit"));
             m.step(2, 40);
         },
         QStringLiteral("idle"), T0 + 130},
        {"a quick look elsewhere",
         [&](Machine& m) {
             m.show(other, QStringLiteral("edit"));
             for (int i = 0; i < 30; ++i) m.step();
             m.show(film, QStringLiteral("edit"));
             m.step();
         },
         QStringLiteral("switch"), T0 + 130},
        {"a busy database",
         [&](Machine& m) {
             LockHolder holder(m.dbPath);
             m.show(other, QStringLiteral("edit"));
             for (int i = 0; i < 5; ++i) m.step();
             holder.release();
             m.step();
         },
         QStringLiteral("switch"), T0 + 130},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        Machine m(QStringLiteral("ending"));
        m.show(film, QStringLiteral("edit"));
        m.tick();
        m.workUntil(T0 + 130);
        ending.end(m);
        const std::vector<SegmentRow> before = m.rows();
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(before[0].project, film);
        EXPECT_EQ(before[0].category, Category::editing);
        EXPECT_EQ(before[0].start, T0);
        EXPECT_EQ(before[0].end, ending.end_);
        EXPECT_EQ(before[0].reason, ending.reason);

        // Counting goes on afterwards and ends once more at stop.
        m.show(film, QStringLiteral("edit"));
        const double resumed = m.now;
        for (int i = 0; i < 10; ++i) m.step();
        m.tracker.stop();
        const std::vector<SegmentRow> after = m.rows();
        expectSaneRows(after);
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.back().reason, QStringLiteral("stop"));
        EXPECT_GE(after.back().end, resumed + 18);
    }
}

// Work, then away: a render starts and ends while the user is still away. The render's segment
// began after the last input and is dropped; the work before it stays. Many rounds, each a
// new close of the open segment.
TEST(TrackerEndings, ARenderStartedAndEndedWhileAwayIsDroppedRoundAfterRound) {
    Machine m(QStringLiteral("render-away-rounds"));
    const QString alpha = QStringLiteral("Alpha");
    m.show(alpha, QStringLiteral("edit"));
    m.tick();
    std::vector<SegmentRow> expected;
    for (int round = 0; round < 100; ++round) {
        const double from = m.now;
        m.show(alpha, QStringLiteral("edit"));
        for (int i = 0; i < 15; ++i) m.step();       // 30 s of work, input all along
        const double lastInput = m.now;
        for (double idle = 2; idle <= 40; idle += 2) m.step(2, idle);  // past the threshold
        m.show(alpha, QStringLiteral("deliver"), true);
        for (double idle = 42; idle <= 48; idle += 2) m.step(2, idle);  // rendering for 8 s
        m.show(alpha, QStringLiteral("deliver"), false);
        m.step(2, 50);
        EXPECT_EQ(m.last().state, TrackState::idle) << round;
        expected.push_back(row(alpha, Category::editing, from, lastInput, QStringLiteral("idle")));
        m.step(2, 0);  // back
    }
    const double from = m.now;
    m.show(alpha, QStringLiteral("edit"));
    for (int i = 0; i < 3; ++i) m.step();
    m.tracker.stop();
    expected.push_back(row(alpha, Category::editing, from, m.now, QStringLiteral("stop")));
    const std::vector<SegmentRow> rows = withoutIds(m.rows());
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << i;
}

// The idle time the desktop reports may reach back before the tracker ran (a start on an idle
// desktop, a restart during a break) or before Resolve had the project open: an absence begins
// no earlier than the first poll of this run and no earlier than the project was first seen.
TEST(TrackerTick, AnAbsenceBeginsNoEarlierThanTheTrackerSawTheProject) {
    struct Case {
        const char* name;
        double idleAtStart;    // at the first poll, T0
        double projectFrom;    // Resolve shows no project before this instant
        double back;           // the first input after the absence
        std::optional<AwayCall> expected;
    };
    const Case cases[] = {
        {"started on a desktop idle for 23 minutes, back a minute later", 23 * 60, T0, T0 + 60, std::nullopt},
        {"restarted during a break, back 3 minutes later", 10 * 60, T0, T0 + 180,
         AwayCall{film, Category::editing, T0, T0 + 180}},
        {"the project opened 40 s after the start", 10 * 60, T0 + 40, T0 + 200,
         AwayCall{film, Category::editing, T0 + 40, T0 + 200}},
        {"the project opened 40 s after the start, back 2 minutes after the start", 10 * 60, T0 + 40, T0 + 120,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m(QStringLiteral("away-bound"));
        m.show(c.projectFrom > T0 ? QString() : film, QStringLiteral("edit"));
        m.tick(c.idleAtStart);
        while (m.now + 2 < c.back) {
            if (m.now + 2 >= c.projectFrom) m.show(film, QStringLiteral("edit"));
            m.step(2, c.idleAtStart + (m.now + 2 - T0));
        }
        EXPECT_EQ(m.last().state, TrackState::idle);
        EXPECT_TRUE(m.rows().empty());
        m.now = c.back + 0.5;
        m.tick(0.5);
        EXPECT_EQ(m.aways, c.expected ? std::vector{*c.expected} : std::vector<AwayCall>{});
        EXPECT_EQ(m.last().state, TrackState::active);
        // Nothing is written for the time before the return either.
        EXPECT_EQ(withoutIds(m.rows()), (std::vector{row(film, Category::editing, c.back, c.back + 0.5, std::nullopt)}));
    }
}

// Resolve quit and was started again between two polls: its process is new, and so is the
// scripting tool it gets (launched at once, not after the pauses an old tool's failures earned).
TEST(TrackerBridge, ANewResolveProcessGetsANewTool) {
    Store store(TestEnv::freshDir(QStringLiteral("new-resolve")) + QStringLiteral("/t.db"));
    double now = T0;
    qint64 pid = 4100;
    int stops = 0;
    Tracker::Environment env;
    env.clock = [&] { return now; };
    env.findResolve = [&] {
        return std::optional(ResolveInstance{pid, QStringLiteral("/opt/resolve/bin/resolve"), QStringLiteral("/opt/resolve"),
                                             QStringLiteral("/opt/resolve/libs/Fusion/fuscript")});
    };
    env.idleSeconds = [] { return std::optional<double>(0.0); };
    env.idleThreshold = [] { return 30.0; };
    env.isExecutable = [](const QString&) { return true; };
    env.reading = [](const QString&, double) { return std::optional<Reading>(); };
    env.stopReading = [&] { ++stops; };
    Tracker tracker(store, env);
    const auto poll = [&] {
        now += 2;
        tracker.schedule();
        tracker.waitForQueue();
    };
    poll();
    poll();
    EXPECT_EQ(stops, 0);
    pid = 4242;
    poll();
    EXPECT_EQ(stops, 1);
    poll();
    EXPECT_EQ(stops, 1);
    tracker.stop();
}

// A reset, a removal or a merge runs on a connection of its own while the tracker counts on.
// The tracker holds its writes from before the change to its end: what it counted before the
// commit follows the change, what it counted after it is kept in rows of its own and closed as
// always, and a tick between the commit and the end of the hold writes nothing old.
TEST(TrackerStoreChanges, TimeBeforeTheCommitFollowsTheChangeAndTimeAfterItIsKept) {
    const QString target = QStringLiteral("Target");
    using Kind = Tracker::StoreChange::Kind;
    struct Case {
        const char* name;
        std::function<void(Store&)> change;  // run while the writes are held; none: nothing changed
        std::optional<Kind> kind;
        std::vector<SegmentRow> expected;
    };
    const Case cases[] = {
        {"reset", [](Store& s) { ASSERT_TRUE(s.resetAll()); }, Kind::reset,
         {row(film, Category::color, T0 + 105, T0 + 120, QStringLiteral("stop"))}},
        {"merged into another project", [&](Store& s) { ASSERT_TRUE(s.mergeProject(film, target)); }, Kind::merge,
         {row(target, Category::editing, T0, T0 + 100, QStringLiteral("switch")),
          row(target, Category::color, T0 + 100, T0 + 105, QStringLiteral("switch")),
          row(film, Category::color, T0 + 105, T0 + 120, QStringLiteral("stop"))}},
        {"removed", [&](Store& s) { ASSERT_TRUE(s.removeProject(film, false)); }, Kind::remove,
         {row(film, Category::color, T0 + 105, T0 + 120, QStringLiteral("stop"))}},
        {"removed and not tracked again", [&](Store& s) { ASSERT_TRUE(s.removeProject(film, true)); }, Kind::remove, {}},
        {"nothing changed", {}, std::nullopt,
         {row(film, Category::editing, T0, T0 + 100, QStringLiteral("switch")),
          row(film, Category::color, T0 + 100, T0 + 120, QStringLiteral("stop"))}},
    };
    const QDir data(QFileInfo(Store::defaultPath()).absolutePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : data.entryList({QStringLiteral("Backup before *")}, QDir::Files))
            QFile::remove(data.filePath(name));
        Machine m(QStringLiteral("store-change"));
        m.store.registerProject(target);
        m.show(film, QStringLiteral("edit"));
        m.tick();
        m.workUntil(T0 + 100);
        m.tracker.holdWrites();
        m.show(film, QStringLiteral("color"));
        m.workUntil(T0 + 106);
        if (c.change) c.change(m.store);  // committed at T0 + 105
        m.step();                         // a tick after the commit, the writes still held
        Tracker::StoreChange done;
        if (c.kind) {
            done.kind = *c.kind;
            done.project = film;
            done.target = target;
            done.committedAt = T0 + 105;
        }
        m.tracker.releaseWrites(c.kind ? std::optional(done) : std::nullopt);
        m.workUntil(T0 + 120);
        m.tracker.stop();
        EXPECT_EQ(withoutIds(m.rows()), c.expected);
    }
}
