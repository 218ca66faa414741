/*
 * Checks project notes, break notes and extras against a real database file made anew for each
 * test. The tests write through the store and read back through it, and go to the file over a
 * second connection for what the store's own calls do not show, such as the stamp of a note, or to
 * plant a value the store would not write. The store takes its time from a field of the fixture,
 * so a stamp can be compared exactly.
 */
#include "store/store.h"

#include "foundation/local_calendar.h"
#include "store_fixture.h"
#include "test_env.h"

#include <gtest/gtest.h>

namespace {

double at(int h, int m = 0, int s = 0, int day = 10) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(2026, 6, day), QTime(h, m, s)));
}

class Notes : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so path is ready when store opens it. The
    // lambda reads clock at each call: a test that assigns clock moves the store's time from then
    // on.
    Notes() : path(TestEnv::freshDir(QStringLiteral("notes")) + QStringLiteral("/test.db")), store(path) {
        store.setClock([this] { return clock; });
    }

    // One value read through a second connection.
    double scalar(const char* sql) { return StoreFixture::RawDb(path).real(sql); }

    double clock = 1000;
    QString path;
    Store store;
};

}  // namespace

TEST_F(Notes, ProjectNotes) {
    EXPECT_EQ(store.note("P"), "");
    EXPECT_EQ(store.setNote("P", "  first\tcut\nsecond line  "), Store::WriteProblem::none);
    EXPECT_EQ(store.note("P"), "first\tcut\nsecond line");  // tabs are kept
    EXPECT_EQ(store.notedProjects(), (std::set<QString>{"P"}));

    clock = 2000;
    store.setNote("P", "again");
    EXPECT_EQ(store.note("P"), "again");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM notes"), 1);
    EXPECT_EQ(scalar("SELECT updated FROM notes"), 2000);

    // A note that is too long is cut, not refused: of 2500 characters the first save keeps 2000.
    store.setNote("P", QString(2500, QLatin1Char('x')));
    EXPECT_EQ(store.note("P").size(), 2000);

    // Nothing is left once the blanks are trimmed, and that removes the project from the noted
    // ones.
    store.setNote("P", " \n \n ");
    EXPECT_EQ(store.note("P"), "");
    EXPECT_TRUE(store.notedProjects().empty());
}

TEST_F(Notes, BreakNotesKeyedByMinute) {
    store.setBreakNote(at(12, 30, 45), "lunch");
    // The key is the whole number of minutes, so the 45 seconds of 12:30:45 drop out and any time
    // within 12:30 finds the same note.
    const qint64 key = static_cast<qint64>(at(12, 30) / 60);
    EXPECT_EQ(store.breakNotes(at(12, 30), at(12, 30)), (std::map<qint64, QString>{{key, "lunch"}}));
    store.setBreakNote(at(12, 30, 10), " call  ");  // same minute: replaced, stored as passed
    EXPECT_EQ(store.breakNotes(at(12), at(13))[key], " call  ");

    store.setBreakNote(at(12, 0), "a");
    store.setBreakNote(at(13, 0), "b");
    store.setBreakNote(at(11, 59), "before");
    store.setBreakNote(at(13, 1), "after");
    // Both bounds are taken down to their minute: 12:00:30 still includes the note of 12:00, and
    // 13:00:20 that of 13:00, while 11:59 and 13:01 stay outside.
    const auto notes = store.breakNotes(at(12, 0, 30), at(13, 0, 20));
    EXPECT_EQ(notes.size(), 3u);  // 12:00, 12:30 and 13:00
    EXPECT_EQ(notes.begin()->second, "a");
    EXPECT_EQ(notes.rbegin()->second, "b");

    // A blank text deletes the break's note, here from another second of the same minute.
    store.setBreakNote(at(12, 30, 59), "   ");
    EXPECT_EQ(store.breakNotes(at(12), at(13)).count(key), 0u);
}

TEST_F(Notes, ExtrasSavedListedAndTotalled) {
    Extra e;
    e.project = "Fresh";
    e.kind = ExtraKind::driving;
    e.date = at(12, 0, 0, 9);
    e.note = "Beringen → Antwerp";
    e.amount = 36.96;
    e.distance = 42;
    e.distanceRate = 0.44;
    e.returnTrip = true;
    store.saveExtra(e);
    // A project that gets its first extra gets a projects row, asked.
    const auto info = store.projectInfo("Fresh");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->asked);
    EXPECT_DOUBLE_EQ(info->extras, 36.96);

    Extra later = e;
    later.kind = ExtraKind::parking;
    later.date = at(12, 0, 0, 10);
    later.note = "";
    later.amount = 8;
    store.saveExtra(later);
    Extra sameDay = later;
    sameDay.kind = ExtraKind::gear;
    store.saveExtra(sameDay);

    auto list = store.extras("Fresh");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].kind, ExtraKind::gear);  // same date: created later first
    EXPECT_EQ(list[1].kind, ExtraKind::parking);
    EXPECT_EQ(list[2].kind, ExtraKind::driving);
    EXPECT_EQ(list[2].note, "Beringen → Antwerp");
    EXPECT_TRUE(list[2].returnTrip);
    EXPECT_DOUBLE_EQ(list[2].distance, 42);
    EXPECT_DOUBLE_EQ(list[2].distanceRate, 0.44);
    EXPECT_EQ(list[2].project, "Fresh");

    // Updating by id keeps one row and never moves it to another project.
    Extra edit = list[2];
    edit.amount = 40;
    edit.project = "Elsewhere";
    edit.kind = ExtraKind::other;
    store.saveExtra(edit);
    list = store.extras("Fresh");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].amount, 40);
    EXPECT_EQ(list[2].kind, ExtraKind::other);
    EXPECT_TRUE(store.extras("Elsewhere").empty());

    // extraTotals: [from, to).
    const auto totals = store.extraTotals(at(12, 0, 0, 9), at(12, 0, 0, 10));
    // The driving extra lies exactly on the start and counts with its edited 40; the two of 10
    // June lie on the end and do not. Over all time it is 40 + 8 + 8 = 56.
    EXPECT_DOUBLE_EQ(totals.at("Fresh"), 40);
    EXPECT_DOUBLE_EQ(store.extraTotals(0, 1e12).at("Fresh"), 56);

    store.deleteExtra(list[0].id);
    EXPECT_EQ(store.extras("Fresh").size(), 2u);
}

TEST_F(Notes, UnknownKindReadsAsOther) {
    Extra e;
    e.project = "P";
    e.kind = ExtraKind::driving;
    store.saveExtra(e);
    // Written past the store: a kind it does not recognise keeps its row and reads as other.
    StoreFixture::RawDb(path).exec("UPDATE extras SET kind='Driving'");
    EXPECT_EQ(store.extras("P")[0].kind, ExtraKind::other);
}
