// Shoot dates and hand-added time typed on the two days of 2026 on which Berlin's clocks
// change (29 March skips 02:00–03:00, 25 October repeats 02:00–03:00), through the real
// sheets and the real store: a skipped time is the next valid one, 03:00; a repeated time
// its first occurrence.

#include "sheets_fixture.h"

#include "ui/sheets/add_time_sheet.h"
#include "ui/sheets/budget_form.h"
#include "ui/sheets/manual_time_form.h"
#include "ui/sheets/project_details_sheet.h"
#include "ui/sheets/sheet_parts.h"

namespace {
// An instant written in UTC, so that no expected value goes through local time.
double utc(int mo, int d, int h, int mi) {
    return static_cast<double>(QDateTime(QDate(2026, mo, d), QTime(h, mi), Qt::UTC).toSecsSinceEpoch());
}

struct TypedTimes {
    const char* what;
    QDate day;
    QTime from, to;
    double start, end;
};

// What each typed pair of times is stored as.
const TypedTimes typed[] = {
    {"start in the skipped hour", QDate(2026, 3, 29), QTime(2, 30), QTime(6, 0), utc(3, 29, 1, 0), utc(3, 29, 4, 0)},
    {"start at the skipped 02:00", QDate(2026, 3, 29), QTime(2, 0), QTime(6, 0), utc(3, 29, 1, 0), utc(3, 29, 4, 0)},
    {"end in the skipped hour", QDate(2026, 3, 29), QTime(1, 0), QTime(2, 30), utc(3, 29, 0, 0), utc(3, 29, 1, 0)},
    {"end at the skipped 02:59", QDate(2026, 3, 29), QTime(1, 0), QTime(2, 59), utc(3, 29, 0, 0), utc(3, 29, 1, 0)},
    {"end at midnight of the short day", QDate(2026, 3, 29), QTime(20, 0), QTime(0, 0), utc(3, 29, 18, 0),
     utc(3, 29, 22, 0)},
    {"start in the repeated hour", QDate(2026, 10, 25), QTime(2, 30), QTime(6, 0), utc(10, 25, 0, 30),
     utc(10, 25, 5, 0)},
    {"both in the repeated hour", QDate(2026, 10, 25), QTime(2, 15), QTime(2, 45), utc(10, 25, 0, 15),
     utc(10, 25, 0, 45)},
    {"end in the repeated hour", QDate(2026, 10, 25), QTime(1, 0), QTime(2, 30), utc(10, 24, 23, 0),
     utc(10, 25, 0, 30)},
};

void setTimes(SheetTimeField* from, SheetTimeField* to, const TypedTimes& t) {
    // Wide enough first, so that neither time is ever before the other on the way.
    to->setTime(QTime(23, 59));
    QCoreApplication::processEvents();
    from->setTime(t.from);
    QCoreApplication::processEvents();
    to->setTime(t.to);
    QCoreApplication::processEvents();
}
}  // namespace

class DaylightSaving : public SheetsTest {
  protected:
    void SetUp() override {
        SheetsTest::SetUp();
        clock = localAt(2026, 11, 2, 14);  // both days lie in the past
    }
    // The entry added last.
    ManualEntry newest(const QString& project) {
        ManualEntry last;
        for (const ManualEntry& e : store().manualEntries(project))
            if (e.id > last.id) last = e;
        return last;
    }
};

TEST_F(DaylightSaving, ShootDatesTypedOnTheDaysTheClocksChange) {
    const QString p = QStringLiteral("Spot");
    store().registerProject(p);
    c().showBudgetPrompt(p, true, false);
    auto* s = sheetIn<ProjectDetailsSheet>(c().budgetPanel);
    ASSERT_TRUE(s);
    s->form()->setFilmOn(true);
    for (const TypedTimes& t : typed) {
        SCOPED_TRACE(t.what);
        s->form()->setPickDay(LocalCalendar::startOfDate(t.day) + 3600);
        s->form()->addShootDay();
        QCoreApplication::processEvents();
        const BudgetForm::ShootDay* day = nullptr;
        for (const auto& d : s->form()->shootDays())
            if (LocalCalendar::dateOf(d.day) == t.day) day = &d;
        ASSERT_TRUE(day);
        const auto row = s->shootRows().find(day->id);
        ASSERT_NE(row, s->shootRows().end());
        setTimes(row->second.from, row->second.to, t);
        const auto stored = store().manualEntries(p);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].start, t.start);
        EXPECT_EQ(stored[0].end, t.end);
        // The same span as the sheet builds it for a project being created.
        const double dayStart = LocalCalendar::startOfDate(t.day);
        EXPECT_EQ(BudgetForm::at(localAt(2026, 11, 2, t.from.hour(), t.from.minute()), dayStart), t.start);
        EXPECT_EQ(BudgetForm::end(localAt(2026, 11, 2, t.to.hour(), t.to.minute()), dayStart), t.end);
        // Next case on a fresh list.
        answer(0);
        s->form()->removeShootDay(day->id);
        ASSERT_TRUE(store().manualEntries(p).empty());
    }
}

TEST_F(DaylightSaving, HandAddedTimeTypedOnTheDaysTheClocksChange) {
    const QString p = QStringLiteral("Spot");
    store().registerProject(p);
    for (const TypedTimes& t : typed) {
        SCOPED_TRACE(t.what);
        const double dayStart = LocalCalendar::startOfDate(t.day);
        // Filming: the day's from and to times.
        c().showManualTimePrompt(p, Category::filming, dayStart, std::nullopt);
        auto* s = sheetIn<AddTimeSheet>(c().adminPanel);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->dayRows().size(), 1u);
        const auto& row = s->dayRows().begin()->second;
        setTimes(row.from, row.to, t);
        ASSERT_TRUE(s->footer()->primaryEnabled());
        key(s, Qt::Key_Return);
        ManualEntry film = newest(p);
        EXPECT_EQ(film.category, Category::filming);
        EXPECT_EQ(film.start, t.start);
        EXPECT_EQ(film.end, t.end);

        // Pre-production: a start time and a duration up to the typed end.
        c().showManualTimePrompt(p, Category::preprod, dayStart, std::nullopt);
        s = sheetIn<AddTimeSheet>(c().adminPanel);
        ASSERT_TRUE(s);
        s->startField()->setTime(t.from);
        QCoreApplication::processEvents();
        EXPECT_EQ(s->form()->startDate(), t.start);
        s->endField()->setTime(t.to);
        QCoreApplication::processEvents();
        ASSERT_TRUE(s->footer()->primaryEnabled());
        key(s, Qt::Key_Return);
        const ManualEntry pre = newest(p);
        EXPECT_EQ(pre.category, Category::preprod);
        EXPECT_GT(pre.id, film.id);
        EXPECT_EQ(pre.start, t.start);
        EXPECT_EQ(pre.end, t.end);
    }
}
