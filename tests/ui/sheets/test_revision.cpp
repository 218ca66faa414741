// The revision sheet on the real controller and store: starting a revision now or at a
// picked moment, moving a start, renaming, and a move that can no longer be made.

#include "sheets_fixture.h"

#include "ui/kit/kit_label.h"
#include "ui/kit/sheet_card.h"
#include "ui/kit/sheet_header.h"
#include "ui/sheets/revision_form.h"
#include "ui/sheets/revision_sheet.h"
#include "ui/sheets/sheet_parts.h"

#include "hostile_names.h"

#include <QLocale>
#include <QScopeGuard>

// Opens the sheet through the controller, sets a name or a moment with simulated input and checks
// the revisions the store then holds. Every test starts from the same three hours of editing on
// one project, which SetUp() logs and from which the expected times and previews follow. open()
// without an id prepares a new revision, and with an id it moves the start of that revision. Tests
// that save more than once open a new sheet each time, as confirming closes the panel.
class RevisionSheets : public SheetsTest {
  protected:
    void SetUp() override {
        // The base class goes first, since the line after it already uses the store.
        SheetsTest::SetUp();
        // From 09:00 to 12:00 in one piece, so the last session starts at 09:00 and a revision
        // from 09:00 on takes 3 hours.
        store().insertSegment(p, Category::editing, localAt(2026, 3, 10, 9), localAt(2026, 3, 10, 12));
    }
    RevisionSheet* open(std::optional<qint64> id = std::nullopt) {
        c().showRevisionSheet(p, id);
        RevisionSheet* s = sheetIn<RevisionSheet>(c().adminPanel);
        if (s) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(c().adminPanel));
        }
        return s;
    }
    bool panelOpen() const { return controller->adminPanel && controller->adminPanel->isVisible(); }
    const QString p = QStringLiteral("Spot");
};

TEST_F(RevisionSheets, StartingNowAndAtAPickedMoment) {
    RevisionSheet* s = open();
    ASSERT_TRUE(s);
    EXPECT_EQ(c().adminPanel->windowTitle(), QStringLiteral("Start Revision"));
    EXPECT_EQ(s->header()->titleLabel()->text(), QStringLiteral("R1 \u00B7 Spot"));
    EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Start R1"));
    EXPECT_EQ(s->form()->name(), QStringLiteral("Client feedback 10 Mar"));
    // The day strip belongs to the custom mode. A new sheet opens on "now", where there is no
    // moment to pick.
    EXPECT_TRUE(s->strip()->isHidden());
    EXPECT_EQ(s->previewText()->text(),
              QStringLiteral("Nothing to move: no time was tracked after that moment."));
    EXPECT_EQ(s->form()->lastSession(), std::optional<double>(localAt(2026, 3, 10, 9)));
    shoot(s, QStringLiteral("revision-new-empty"));

    click(s->modeButtons()[2]);  // Custom
    EXPECT_FALSE(s->strip()->isHidden());
    EXPECT_EQ(s->dayLabel()->text(), QStringLiteral("Today"));
    // The left edge stands for the earliest moment on offer, which is the start of the tracked
    // work as there is no revision before this one.
    QTest::mouseClick(s->bar(), Qt::LeftButton, {}, QPoint(0, 15));  // the far left: 09:00
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(s->form()->chosenAt(), localAt(2026, 3, 10, 9));
    EXPECT_EQ(s->previewText()->text(),
              QStringLiteral("3h 00m already tracked since 09:00 moves from Original to R1."));
    type(s->nameField(), QStringLiteral("  Grade  "));
    shoot(s, QStringLiteral("revision-new-custom"));
    key(s, Qt::Key_Return);
    EXPECT_FALSE(panelOpen());
    auto revs = store().revisions(p);
    ASSERT_EQ(revs.size(), 1u);
    EXPECT_EQ(revs[0].name, QStringLiteral("Grade"));
    EXPECT_DOUBLE_EQ(revs[0].started, localAt(2026, 3, 10, 9));

    // The next one starts now and is R2.
    s = open();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Start R2"));
    key(s, Qt::Key_Return);
    revs = store().revisions(p);
    ASSERT_EQ(revs.size(), 2u);
    EXPECT_EQ(revs[1].number, 2);
    // No moment was picked, so the start is the test's clock itself and the previous choice of
    // 09:00 is not carried over.
    EXPECT_DOUBLE_EQ(revs[1].started, clock);
}

TEST_F(RevisionSheets, MovingAStartDefaultsToWhereItIs) {
    store().addRevision(p, QStringLiteral("A"), localAt(2026, 3, 10, 10));
    store().addRevision(p, QStringLiteral("B"), localAt(2026, 3, 10, 11));
    // Index 1 is the later of the two, which leaves a revision before it to limit how far it can
    // move.
    const qint64 second = store().revisions(p)[1].id;
    RevisionSheet* s = open(second);
    ASSERT_TRUE(s);
    EXPECT_EQ(c().adminPanel->windowTitle(), QStringLiteral("Move Start"));
    EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Move start"));
    // A move changes the start alone, so the sheet has no name card, and nameCard() is null rather
    // than hidden.
    EXPECT_FALSE(s->nameCard());
    EXPECT_EQ(s->form()->mode(), RevisionStartMode::custom);
    EXPECT_EQ(s->chosenLabel()->text(), QStringLiteral("11:00"));
    shoot(s, QStringLiteral("revision-move"));
    key(s, Qt::Key_Return);  // confirming at once moves nothing
    EXPECT_DOUBLE_EQ(store().revisions(p)[1].started, localAt(2026, 3, 10, 11));

    // The far left stops one second after the previous revision's start; numbers stay.
    s = open(second);
    QTest::mouseClick(s->bar(), Qt::LeftButton, {}, QPoint(0, 15));
    QCoreApplication::processEvents();
    // The one second keeps the two starts apart: A stays at 10:00:00 and B can go back to 10:00:01
    // but not onto it, so their order and numbers hold.
    EXPECT_DOUBLE_EQ(s->form()->chosenAt(), localAt(2026, 3, 10, 10, 0, 1));
    key(s, Qt::Key_Return);
    auto revs = store().revisions(p);
    EXPECT_DOUBLE_EQ(revs[1].started, localAt(2026, 3, 10, 10, 0, 1));
    EXPECT_EQ(revs[0].number, 1);
    EXPECT_EQ(revs[1].number, 2);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(RevisionSheets, AMoveThatCanNoLongerBeMadeIsReported) {
    store().addRevision(p, QString(), localAt(2026, 3, 10, 10));
    const qint64 id = store().revisions(p)[0].id;
    RevisionSheet* s = open(id);
    ASSERT_TRUE(s);
    // Picks a moment at the other end of the bar, because confirming the present start would move
    // nothing and so couldn't fail.
    QTest::mouseClick(s->bar(), Qt::LeftButton, {}, QPoint(s->bar()->width(), 15));
    QCoreApplication::processEvents();
    // The sheet still holds the id of a revision that is now gone, so the failure shows only when
    // the move is saved.
    store().deleteRevision(id);
    key(s, Qt::Key_Return);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Couldn't move the start"));
    EXPECT_TRUE(store().revisions(p).empty());
}

TEST_F(RevisionSheets, LastSessionNeedsEarlierWork) {
    store().addRevision(p, QString(), localAt(2026, 3, 10, 13));  // after all the work
    RevisionSheet* s = open();
    ASSERT_TRUE(s);
    // The work ended at 12:00 and the current revision began at 13:00, so it holds no session to
    // start from.
    EXPECT_FALSE(s->form()->canUseLastSession());
    QWidget* last = s->modeButtons()[1];
    EXPECT_EQ(last->toolTip(), QStringLiteral("No earlier work on this project to start from"));
    // A click on the unavailable choice must leave the mode as it was.
    click(last);
    EXPECT_EQ(s->form()->mode(), RevisionStartMode::now);
    click(s->footer()->cancelButton());
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(store().revisions(p).size(), 1u);

    // Sessions join across gaps of up to half an hour.
    auto seg = [](double a, double b) {
        SegmentRow r;
        r.start = a;
        r.end = b;
        return r;
    };
    // The gap from 100 to 1900 is 1800 seconds, exactly half an hour, and still joins, so the
    // session starts at 0. One second more, below, splits it and the start becomes 1901.
    EXPECT_EQ(RevisionForm::sessionStart({seg(0, 100), seg(1900, 2000)}), std::optional<double>(0));
    EXPECT_EQ(RevisionForm::sessionStart({seg(0, 100), seg(1901, 2000)}), std::optional<double>(1901));
    // Without any segments there is no session, and the result is empty instead of a time of 0.
    EXPECT_FALSE(RevisionForm::sessionStart({}));
}

TEST_F(RevisionSheets, HostileNamesAreTidiedWhenARevisionStarts) {
    // Unlike project names, names of revisions may be empty or repeat, so every case closes the
    // sheet and is stored. The advancing clock makes the newest revision the last in the list.
    for (const HostileNames::Case& k : HostileNames::cases()) {
        clock += 60;  // each revision starts a minute after the one before
        RevisionSheet* s = open();
        ASSERT_TRUE(s) << k.label;
        paste(s->nameField(), k.typed);
        key(s, Qt::Key_Return);
        EXPECT_FALSE(panelOpen()) << k.label;
        // An empty name is allowed: the revision is then called by its number.
        EXPECT_EQ(store().revisions(p).back().name, k.tidied) << k.label;
    }
}

// The default name and the day labels follow the user's locale, as the other pages' dates do.
TEST_F(RevisionSheets, TheDefaultNameAndDayLabelsFollowTheLocale) {
    const QLocale saved;
    // Runs on the way out even when an ASSERT ends the test early, so later tests don't inherit
    // the German locale.
    const auto restore = qScopeGuard([saved] { QLocale::setDefault(saved); });
    struct Case {
        QLocale locale;
        QString name, earlierDay;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("Client feedback 10 Mar"),
         QStringLiteral("Tue 3 Mar")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("Client feedback 10 M\u00E4rz"),
         QStringLiteral("Di. 3 M\u00E4rz")},
    };
    // The loop variable hides the fixture's c() in this body, so the controller is reached through
    // open().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // The locale has to change before open(), because the default name is filled in when the
        // sheet is built.
        QLocale::setDefault(c.locale);
        RevisionSheet* s = open();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->form()->name(), c.name);
        EXPECT_EQ(revisionDayText(LocalCalendar::startOfDay(localAt(2026, 3, 3, 12))), c.earlierDay);
        // "Today" is expected under both locales: names of days and months follow the locale, this
        // word doesn't.
        EXPECT_EQ(revisionDayText(LocalCalendar::startOfDay(clock)), QStringLiteral("Today"));
        click(s->footer()->cancelButton());
    }
}
