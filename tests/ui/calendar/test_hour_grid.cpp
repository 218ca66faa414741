// The hour grid driven with real mouse events on a real store: dragging and resizing
// hand-added blocks, clicks that must write nothing, entries across midnight, the hours
// shown, the tip, the headers and the spot a right-click adds time at.

#include "calendar_fixture.h"

#include "foundation/theme.h"
#include "ui/calendar/break_note_view.h"
#include "ui/calendar/calendar_page.h"
#include "ui/calendar/hour_grid.h"
#include "ui/calendar/manual_edit_view.h"
#include "ui/kit/sheet_footer.h"
#include "ui/sheets/sheet_parts.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {
const QString promo = QStringLiteral("Promo");

void send(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Presses at `from`, moves in a few steps to `to` and lets go.
void dragTo(QWidget* w, QPointF from, QPointF to) {
    send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        send(w, QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::NoButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();  // the grid's coalesced sync after the write
}
// Collects the regions a widget repaints.
class PaintRegions : public QObject {
public:
    explicit PaintRegions(QWidget* w) : w_(w) { w->installEventFilter(this); }
    QRegion take() {
        QApplication::processEvents();  // a coalesced sync, then the repaint it asks for
        QApplication::processEvents();
        QRegion r = region_;
        region_ = QRegion();
        return r;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == w_ && e->type() == QEvent::Paint) region_ += static_cast<QPaintEvent*>(e)->region();
        return false;
    }

private:
    QWidget* w_;
    QRegion region_;
};

QRegion around(const QRectF& r, int margin = 2) { return r.toAlignedRect().adjusted(-margin, -margin, margin, margin); }
}  // namespace

class HourGridTest : public CalendarTest {
protected:
    void TearDown() override {
        grid.reset();
        CalendarTest::TearDown();
    }

    // The grid of the selected day's week (or of the day alone).
    HourGrid& open(CalView view) {
        model->setCalView(view);
        const auto days = view == CalView::week
                              ? CalendarPage::weekDaysFor(*model)
                              : std::vector<double>{LocalCalendar::startOfDay(model->calSelected())};
        grid = std::make_unique<HourGrid>(*model, days, view == CalView::week ? 26 : 40);
        grid->resize(900, grid->sizeHint().height());
        grid->show();
        QApplication::processEvents();
        return *grid;
    }
    size_t column(double day) const {
        for (size_t i = 0; i < grid->columns().size(); ++i)
            if (grid->columns()[i].day == day) return i;
        return 0;
    }
    // The middle of the first shown block of a column, and its bottom edge.
    QPointF middleOf(size_t col, size_t block = 0) const {
        return grid->blockRect(col, grid->columns()[col].blocks.shown[block]).center();
    }
    QPointF bottomOf(size_t col, double end) const {
        return {grid->columnRect(col).center().x(), grid->yOf(col, end) - 2};
    }
    ManualEntry entry(const QString& project = promo) const { return store->manualEntries(project).front(); }

    void shoot(const QString& name, QWidget* w = nullptr) {
        if (!w) w = grid.get();
        const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + QStringLiteral("/calendar");
        QDir().mkpath(dir);
        for (const bool dark : {true, false}) {
            Theme::ScopedAppearance scope(dark);
            QImage image(w->size() + QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
            image.fill(Theme::bg());
            {
                QPainter p(&image);
                w->render(&p, QPoint(16, 16), QRegion(), QWidget::DrawChildren);
            }
            EXPECT_TRUE(image.save(dir + "/" + name + (dark ? "-dark.png" : "-light.png")));
        }
    }

    std::unique_ptr<HourGrid> grid;
};

TEST_F(HourGridTest, HandAddedBlocksMoveAndResizeInQuarterHourSteps) {
    manual(promo, Category::admin, at(2026, 3, 18, 9, 7), at(2026, 3, 18, 10, 7));
    HourGrid& g = open(CalView::day);
    const size_t c = 0;
    // Down by 1.6 hour heights: six quarter-hour steps, the minutes kept.
    dragTo(&g, middleOf(c), middleOf(c) + QPointF(0, 1.6 * 40));
    EXPECT_EQ(entry().start, at(2026, 3, 18, 10, 37));
    EXPECT_EQ(entry().end, at(2026, 3, 18, 11, 37));
    // The bottom edge up by two hours stops at the 15-minute minimum.
    const QPointF edge = bottomOf(c, at(2026, 3, 18, 11, 37));
    dragTo(&g, edge, edge - QPointF(0, 2 * 40));
    EXPECT_EQ(entry().start, at(2026, 3, 18, 10, 37));
    EXPECT_EQ(entry().end, at(2026, 3, 18, 10, 52));
    // Above the day's start it stops at midnight.
    dragTo(&g, middleOf(c), middleOf(c) - QPointF(0, 15 * 40));
    EXPECT_EQ(entry().start, at(2026, 3, 18));
}

TEST_F(HourGridTest, ClicksAndTinyDragsWriteNothing) {
    const qint64 id = manual(promo, Category::admin, at(2026, 3, 18, 9), at(2026, 3, 18, 9, 10));
    HourGrid& g = open(CalView::day);
    // Drawn a quarter hour tall, stored ten minutes long.
    EXPECT_NEAR(g.blockRect(0, g.columns()[0].blocks.shown[0]).height(), 10.0 / 60 * 40, 0.01);
    const QPointF p = middleOf(0);
    send(&g, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    send(&g, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    dragTo(&g, p, p + QPointF(0, 4));  // past the drag threshold, under half a step
    EXPECT_EQ(entry().end, at(2026, 3, 18, 9, 10));
    dragTo(&g, p, p + QPointF(0, 30));  // three steps down, then back again
    QApplication::processEvents();
    EXPECT_EQ(entry().start, at(2026, 3, 18, 9, 45));
    dragTo(&g, middleOf(0), middleOf(0) - QPointF(0, 30));
    const ManualEntry e = entry();
    EXPECT_EQ(e.id, id);
    EXPECT_EQ(e.start, at(2026, 3, 18, 9));
    EXPECT_EQ(e.end - e.start, 600);  // moves keep it; never rewritten to the drawn 15 minutes
}

TEST_F(HourGridTest, WeekDragLandsOnAnotherDayWithAPreview) {
    manual(promo, Category::admin, at(2026, 3, 17, 9), at(2026, 3, 17, 10));
    seg(promo, Category::editing, at(2026, 3, 16, 9), at(2026, 3, 16, 11));
    model->calSelect(at(2026, 3, 17));
    HourGrid& g = open(CalView::week);
    const size_t tue = column(at(2026, 3, 17));
    const double w = g.columnRect(tue).width();
    const QPointF from = middleOf(tue);
    send(&g, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(&g, QEvent::MouseMove, from + QPointF(0.6 * w, 26), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(g.drag());
    EXPECT_EQ(g.drag()->day, at(2026, 3, 18));
    EXPECT_EQ(g.drag()->start, at(2026, 3, 18, 10));
    shoot(QStringLiteral("week-drag"));
    send(&g, QEvent::MouseButtonRelease, from + QPointF(0.6 * w, 26), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(g.drag());
    EXPECT_EQ(entry().start, at(2026, 3, 18, 10));
    EXPECT_EQ(entry().end, at(2026, 3, 18, 11));

    // Tracked time never moves.
    const size_t mon = column(at(2026, 3, 16));
    dragTo(&g, middleOf(mon), middleOf(mon) + QPointF(0, 52));
    EXPECT_EQ(store->segments(at(2026, 3, 16), at(2026, 3, 17)).front().start, at(2026, 3, 16, 9));
}

// A drag works on the part of an entry across midnight shown in its column: a part that
// still reaches midnight keeps the rest of the entry; time on the other day is left out
// only after the user agrees.
TEST_F(HourGridTest, AnEntryAcrossMidnightChangesThePartDraggedInItsColumn) {
    auto hooks = std::make_shared<AppControllerHooks>();
    bool answer = false;
    QStringList asked;
    hooks->confirm = [&](const QString& title, const QString& message, const QString& ok) {
        asked << title + " | " + message + " | " + ok;
        return answer;
    };
    model->setController(hooks);
    manual(promo, Category::admin, at(2026, 3, 16, 22), at(2026, 3, 17, 2));
    model->calSelect(at(2026, 3, 16));
    HourGrid& g = open(CalView::week);
    const size_t mon = column(at(2026, 3, 16)), tue = column(at(2026, 3, 17));
    EXPECT_EQ(g.columns()[mon].segments.back().end, at(2026, 3, 17));
    EXPECT_EQ(g.columns()[tue].segments.front().start, at(2026, 3, 17));

    // Tuesday's bottom edge (the entry's own end) one hour up: Monday's part stays.
    QPointF edge = bottomOf(tue, at(2026, 3, 17, 2));
    dragTo(&g, edge, edge - QPointF(0, 26));
    EXPECT_EQ(entry().start, at(2026, 3, 16, 22));
    EXPECT_EQ(entry().end, at(2026, 3, 17, 1));
    EXPECT_TRUE(asked.isEmpty());

    // Monday's bottom edge, cut at midnight, up to 23:00: that part ends at 23:00, which
    // leaves out Tuesday's hour, so the user is asked first. Declined, nothing changes.
    edge = bottomOf(mon, at(2026, 3, 17));
    dragTo(&g, edge, edge - QPointF(0, 26));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Shorten this Admin entry? | Its part on Tue 17 Mar (1h 00m) is removed. | Shorten"));
    EXPECT_EQ(entry().end, at(2026, 3, 17, 1));
    answer = true;
    dragTo(&g, edge, edge - QPointF(0, 26));
    EXPECT_EQ(entry().start, at(2026, 3, 16, 22));
    EXPECT_EQ(entry().end, at(2026, 3, 16, 23));  // not Tuesday 00:00
    EXPECT_EQ(store->manualEntries(promo).size(), 1u);
    store->deleteManual(entry().id);

    // Monday's part moved onto Wednesday still reaches midnight: the whole entry goes along.
    asked.clear();
    manual(promo, Category::admin, at(2026, 3, 16, 22), at(2026, 3, 17, 2));
    model->refresh();
    QApplication::processEvents();
    const double w = g.columnRect(mon).width() + HourGrid::spacing;
    dragTo(&g, middleOf(mon), middleOf(mon) + QPointF(2 * w, 0));
    EXPECT_EQ(entry().start, at(2026, 3, 18, 22));
    EXPECT_EQ(entry().end, at(2026, 3, 19, 2));
    EXPECT_TRUE(asked.isEmpty());

    // Thursday's part one hour down leaves Wednesday's part out: asked, then 01:00 to 03:00.
    const size_t thu = column(at(2026, 3, 19));
    dragTo(&g, middleOf(thu), middleOf(thu) + QPointF(0, 26));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Shorten this Admin entry? | Its part on Wed 18 Mar (2h 00m) is removed. | Shorten"));
    EXPECT_EQ(entry().start, at(2026, 3, 19, 1));
    EXPECT_EQ(entry().end, at(2026, 3, 19, 3));
    EXPECT_EQ(store->manualEntries(promo).size(), 1u);
}

TEST_F(HourGridTest, HoursTipHeadersAndTheSpotToAddTime) {
    seg(promo, Category::editing, at(2026, 3, 16, 6, 30), at(2026, 3, 16, 7, 10));
    seg(promo, Category::editing, at(2026, 3, 17, 9), at(2026, 3, 17, 10));
    seg(promo, Category::editing, at(2026, 3, 17, 10, 2), at(2026, 3, 17, 11));
    manual(promo, Category::admin, at(2026, 3, 17, 13), at(2026, 3, 17, 14), QStringLiteral("Call"));
    seg(QStringLiteral("Tiny"), Category::audio, at(2026, 3, 17, 16), at(2026, 3, 17, 16, 1));
    seg(promo, Category::editing, at(2026, 3, 18, 17), at(2026, 3, 18, 19, 1));
    model->calSelect(at(2026, 3, 17));
    HourGrid& g = open(CalView::week);
    EXPECT_EQ(g.lo(), 6);
    EXPECT_EQ(g.hi(), 20);

    // Tuesday: one merged block, a break, the hand-added block, a short bit hidden.
    const HourGrid::Column& tue = g.columns()[column(at(2026, 3, 17))];
    ASSERT_EQ(tue.blocks.shown.size(), 2u);
    EXPECT_EQ(tue.blocks.shown[0].pieces.size(), 2u);
    EXPECT_EQ(HourGrid::detailFor(tue.blocks.shown[0]),
              QStringLiteral("Editing \u00B7 1h 58m worked \u00B7 09:00\u201311:00 \u00B7 2 pieces"));
    ASSERT_EQ(tue.blocks.hidden.size(), 1u);
    EXPECT_EQ(HourGrid::hiddenBitsText(tue.blocks.hidden), QStringLiteral("1 short bit hidden (1m)"));
    EXPECT_EQ(g.headerTip(column(at(2026, 3, 17))),
              QStringLiteral("Click again to open this day\n1 short bit not drawn"));
    EXPECT_EQ(g.headerTotalText(column(at(2026, 3, 17))), QStringLiteral("2h59"));
    EXPECT_EQ(g.headerTotalText(column(at(2026, 3, 20))), QStringLiteral("\u2013"));
    ASSERT_EQ(tue.breaks.size(), 1u);  // 11:00–13:00: the hidden bit is not covered time
    EXPECT_EQ(tue.breaks[0].start, at(2026, 3, 17, 11));

    // The tip follows the hand-added block and offers its removal to the Delete key.
    const size_t t = column(at(2026, 3, 17));
    send(&g, QEvent::MouseMove, middleOf(t, 1), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(g.tips().text());
    EXPECT_EQ(*g.tips().text(), QStringLiteral("1h 00m worked \u00B7 13:00\u201314:00\nCall\nAdded by hand \u00B7 drag "
                                               "to move, bottom edge to resize"));
    EXPECT_TRUE(model->hoverDelete);
    shoot(QStringLiteral("week-grid"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&g, &leave);
    EXPECT_FALSE(g.tips().text());
    EXPECT_FALSE(model->hoverDelete);

    // A right-click spot is the quarter hour under the pointer: 39 points below 08:00 is 09:30.
    const double top = g.columnRect(t).top() + (8 - g.lo()) * 26;
    EXPECT_EQ(g.timeAt(t, top + 39), at(2026, 3, 17, 9, 30));
    EXPECT_EQ(g.timeAt(t, top + 38), at(2026, 3, 17, 9, 15));

    // Headers: another day selects it, the selected one opens the day view.
    const QPointF wed = g.headerRect(column(at(2026, 3, 18))).center();
    send(&g, QEvent::MouseButtonPress, wed, Qt::LeftButton, Qt::LeftButton);
    send(&g, QEvent::MouseButtonRelease, wed, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(model->calSelected(), at(2026, 3, 18));
    EXPECT_EQ(model->calView(), CalView::week);
    send(&g, QEvent::MouseButtonPress, wed, Qt::LeftButton, Qt::LeftButton);
    send(&g, QEvent::MouseButtonRelease, wed, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(model->calView(), CalView::day);
}

TEST_F(HourGridTest, DayGridScreenshot) {
    seg(promo, Category::editing, at(2026, 3, 17, 9), at(2026, 3, 17, 10, 30));
    seg(promo, Category::color, at(2026, 3, 17, 10, 32), at(2026, 3, 17, 11, 15));
    seg(QStringLiteral("Docu"), Category::audio, at(2026, 3, 17, 12, 10), at(2026, 3, 17, 13));
    store->setBreakNote(at(2026, 3, 17, 11, 15), QStringLiteral("Lunch"));
    manual(promo, Category::admin, at(2026, 3, 17, 14), at(2026, 3, 17, 15), QStringLiteral("Call with client"));
    seg(QStringLiteral("Tiny"), Category::audio, at(2026, 3, 17, 16), at(2026, 3, 17, 16, 1));
    model->calSelect(at(2026, 3, 17));
    HourGrid& g = open(CalView::day);
    send(&g, QEvent::MouseMove, middleOf(0), Qt::NoButton, Qt::NoButton);
    shoot(QStringLiteral("day-grid"));
}

TEST_F(HourGridTest, BreakNotesAreSetClearedOrTurnedIntoAdminTime) {
    auto hooks = std::make_shared<AppControllerHooks>();
    QStringList asked;
    hooks->confirm = [&](const QString& title, const QString&, const QString&) {
        asked << title;
        return true;
    };
    model->setController(hooks);
    seg(promo, Category::editing, at(2026, 3, 17, 9), at(2026, 3, 17, 11));
    seg(QStringLiteral("Docu"), Category::editing, at(2026, 3, 17, 13), at(2026, 3, 17, 14));
    model->calSelect(at(2026, 3, 17));
    HourGrid& g = open(CalView::day);
    ASSERT_EQ(g.columns()[0].breaks.size(), 1u);
    const BreakInfo b = g.columns()[0].breaks[0];
    EXPECT_EQ(g.projectBefore(0, b), promo);

    // The pointer over the break marks it (and offers a note); a click opens its editor.
    const QPointF spot(g.columnRect(0).center().x(), g.yOf(0, at(2026, 3, 17, 12)));
    send(&g, QEvent::MouseMove, spot, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(g.hoveredBreak());
    EXPECT_EQ(g.hoveredBreak()->second, b.start);
    shoot(QStringLiteral("break-hover"));
    send(&g, QEvent::MouseButtonPress, spot, Qt::LeftButton, Qt::LeftButton);
    send(&g, QEvent::MouseButtonRelease, spot, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(g.openPopover());
    auto* view = g.openPopover()->findChild<BreakNoteView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->project(), promo);
    // The footer: "Clear note" in the cancel place, nothing beside it, Escape not bound to it.
    EXPECT_EQ(view->footer()->cancelButton()->title(), QStringLiteral("Clear note"));
    EXPECT_EQ(view->clearButton(), view->footer()->cancelButton());
    EXPECT_EQ(view->footer()->leading(), nullptr);
    EXPECT_FALSE(view->footer()->escapeCancels());
    EXPECT_FALSE(view->adminSwitch()->isChecked());
    view->pick(QStringLiteral("\U0001F4DE Call"));
    EXPECT_TRUE(view->asAdmin());
    EXPECT_TRUE(view->adminSwitch()->isChecked());
    QApplication::processEvents();  // the footer's button takes its new title's width
    shoot(QStringLiteral("break-editing"));
    shoot(QStringLiteral("break-note-admin"), view);
    // The switch turns it off again.
    view->adminSwitch()->click();
    EXPECT_FALSE(view->asAdmin());
    view->adminSwitch()->click();
    EXPECT_TRUE(view->asAdmin());
    view->pick(QStringLiteral("\u2615 Coffee"));
    EXPECT_TRUE(view->asAdmin());
    view->setAsAdmin(false);
    view->setNote(QStringLiteral("  Lunch  "));
    view->footer()->triggerPrimary();
    QApplication::processEvents();
    EXPECT_EQ(model->calBreakNotes().at(b.key()), QStringLiteral("Lunch"));

    // Escape leaves the note alone; "Clear note" removes it at once, without asking.
    g.openBreak(0, 0);
    view = g.openPopover()->findChild<BreakNoteView*>();
    EXPECT_EQ(view->note(), QStringLiteral("Lunch"));
    view->setNote(QString());
    QPointer<BreakNoteView> weak(view);
    QTest::keyClick(view->footer()->cancelButton(), Qt::Key_Escape);  // at most closes the popover
    QApplication::processEvents();
    EXPECT_EQ(store->breakNotes(b.start, b.end).size(), 1u);
    if (!weak || !g.openPopover()) {
        g.openBreak(0, 0);
        view = g.openPopover()->findChild<BreakNoteView*>();
    }
    QTest::mouseClick(view->footer()->cancelButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(store->breakNotes(b.start, b.end).empty());
    EXPECT_TRUE(model->calBreakNotes().empty());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(g.openPopover());

    // As admin time without a project nothing can be saved; with one the break is filled.
    QApplication::processEvents();
    g.openBreak(0, 0);
    view = g.openPopover()->findChild<BreakNoteView*>();
    view->setProject(QString());
    view->setAsAdmin(true);
    EXPECT_FALSE(view->footer()->primaryEnabled());
    view->setProject(promo);
    view->footer()->triggerPrimary();
    QApplication::processEvents();
    const auto added = store->manualEntries(promo);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].category, Category::admin);
    EXPECT_EQ(added[0].note, QStringLiteral("Call"));
    EXPECT_EQ(added[0].start, b.start);
    EXPECT_EQ(added[0].end, b.end);
    EXPECT_TRUE(g.columns()[0].breaks.empty());
}

TEST_F(HourGridTest, EditorChangesTheOneStoredEntryAndListsPieces) {
    manual(promo, Category::admin, at(2026, 3, 16, 22), at(2026, 3, 17, 2), QStringLiteral("Render watch"));
    model->calSelect(at(2026, 3, 16));
    HourGrid& g = open(CalView::day);
    // A click opens the editor on Monday's part, which ends at midnight.
    send(&g, QEvent::MouseButtonPress, middleOf(0), Qt::LeftButton, Qt::LeftButton);
    send(&g, QEvent::MouseButtonRelease, middleOf(0), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(g.openPopover());
    auto* edit = g.openPopover()->findChild<ManualEditView*>();
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isValid());
    EXPECT_EQ(edit->durationText(), QStringLiteral("4h 00m \u00B7 until Tue 02:00"));
    // A new start and note; the part after midnight stays.
    edit->setTimes(QTime(21, 30), QTime(0, 0));
    edit->setNote(QStringLiteral("  Render watch, second pass "));
    edit->footer()->triggerPrimary();
    QApplication::processEvents();
    ManualEntry e = entry();
    EXPECT_EQ(e.start, at(2026, 3, 16, 21, 30));
    EXPECT_EQ(e.end, at(2026, 3, 17, 2));
    EXPECT_EQ(e.note, QStringLiteral("Render watch, second pass"));

    // On a day where the entry ends itself, 00:00 is the day's start: not a valid end.
    const qint64 other = manual(promo, Category::admin, at(2026, 3, 16, 9), at(2026, 3, 16, 10));
    QApplication::processEvents();
    SegmentRow piece;
    for (const SegmentRow& s : g.columns()[0].segments)
        if (s.id == other) piece = s;
    ManualEditView plain(*model, piece, at(2026, 3, 16), {});
    plain.setTimes(QTime(9, 0), QTime(0, 0));
    EXPECT_FALSE(plain.isValid());
    EXPECT_EQ(plain.durationText(), QStringLiteral("The end must be after the start"));
    EXPECT_FALSE(plain.footer()->primaryEnabled());

    // Tracked pieces of one block are listed with their short pauses.
    MergedBlock block{promo, false, at(2026, 3, 16, 9), at(2026, 3, 16, 10), {}};
    SegmentRow a = piece, b = piece;
    a.manual = b.manual = false;
    a.start = at(2026, 3, 16, 9), a.end = at(2026, 3, 16, 9, 28);
    b.start = at(2026, 3, 16, 9, 30), b.end = at(2026, 3, 16, 10);
    block.pieces = {a, b};
    MergedPiecesView list(block);
    EXPECT_EQ(list.headingText(), QStringLiteral("58m worked \u00B7 2 pieces"));
    EXPECT_EQ(list.pauseText(), QStringLiteral("2m of short pauses (under 5 min) not counted"));
}

TEST_F(HourGridTest, DayViewOffersTheShortBitsItDoesNotDraw) {
    seg(promo, Category::editing, at(2026, 3, 17, 9), at(2026, 3, 17, 10));
    seg(QStringLiteral("Tiny"), Category::audio, at(2026, 3, 17, 16), at(2026, 3, 17, 16, 1));
    seg(QStringLiteral("Tiny"), Category::audio, at(2026, 3, 17, 18), at(2026, 3, 17, 18, 1));
    model->calSelect(at(2026, 3, 17));
    HourGrid& g = open(CalView::day);
    ASSERT_EQ(g.columns()[0].blocks.hidden.size(), 2u);
    EXPECT_EQ(HourGrid::hiddenBitsText(g.columns()[0].blocks.hidden), QStringLiteral("2 short bits hidden (2m)"));
    const QRectF h = g.headerRect(0);
    const QPointF bits(h.center().x(), h.bottom() + 9);
    send(&g, QEvent::MouseButtonPress, bits, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(g.openPopover());
    EXPECT_TRUE(g.openPopover()->findChild<HiddenBitsList*>());
    EXPECT_EQ(g.columns()[0].breaks.size(), 0u);  // one block shown: nothing between
}

namespace {
// The part of a stored entry that the grid shows in the column of `day`.
SegmentRow partOn(const HourGrid& g, qint64 id, double day) {
    for (const HourGrid::Column& c : g.columns())
        if (c.day == day)
            for (const SegmentRow& s : c.segments)
                if (s.id == id) return s;
    ADD_FAILURE() << "no part on that day";
    return {};
}
}  // namespace

// A bound typed in the editor is stored as typed, on the day of the part it was opened from;
// a cut bound left alone keeps the stored bound on the other day. Also across the night the
// clocks go forward.
TEST_F(HourGridTest, EditorStoresTypedBoundsOfAnEntryAcrossMidnight) {
    struct Case {
        double start, end;  // the stored entry
        double day;         // the column the editor opens from
        QTime typedStart, typedEnd;
        QString shown;      // the duration line after typing
        double wantStart, wantEnd;
    };
    const Case cases[] = {
        // Monday's part, end set to 23:00: Mon 22:00 to 23:00, not Tue 01:00.
        {at(2026, 3, 16, 22), at(2026, 3, 17, 2), at(2026, 3, 16), QTime(22, 0), QTime(23, 0), "1h 00m",
         at(2026, 3, 16, 22), at(2026, 3, 16, 23)},
        // Tuesday's part, start set to 01:00: Tue 01:00 to 02:00, not Mon 23:00.
        {at(2026, 3, 16, 22), at(2026, 3, 17, 2), at(2026, 3, 17), QTime(1, 0), QTime(2, 0), "1h 00m",
         at(2026, 3, 17, 1), at(2026, 3, 17, 2)},
        // Tuesday's part saved as it opened: nothing of Monday is lost.
        {at(2026, 3, 16, 22), at(2026, 3, 17, 2), at(2026, 3, 17), QTime(0, 0), QTime(2, 0),
         "4h 00m \u00B7 from Mon 22:00", at(2026, 3, 16, 22), at(2026, 3, 17, 2)},
        // Tuesday's part with a later end: the start stays on Monday.
        {at(2026, 3, 16, 22), at(2026, 3, 17, 2), at(2026, 3, 17), QTime(0, 0), QTime(3, 0),
         "5h 00m \u00B7 from Mon 22:00", at(2026, 3, 16, 22), at(2026, 3, 17, 3)},
        // Saturday 22:00 to Sunday 04:00 over the change to summer time (the night has 5 hours).
        {at(2026, 3, 28, 22), at(2026, 3, 29, 4), at(2026, 3, 29), QTime(1, 0), QTime(4, 0), "2h 00m",
         at(2026, 3, 29, 1), at(2026, 3, 29, 4)},
        {at(2026, 3, 28, 22), at(2026, 3, 29, 4), at(2026, 3, 28), QTime(22, 0), QTime(23, 0), "1h 00m",
         at(2026, 3, 28, 22), at(2026, 3, 28, 23)},
        {at(2026, 3, 28, 22), at(2026, 3, 29, 4), at(2026, 3, 28), QTime(21, 0), QTime(0, 0),
         "6h 00m \u00B7 until Sun 04:00", at(2026, 3, 28, 21), at(2026, 3, 29, 4)},
    };
    for (const Case& c : cases) {
        const qint64 id = manual(promo, Category::admin, c.start, c.end);
        model->calSelect(c.day);
        HourGrid& g = open(CalView::week);
        ManualEditView edit(*model, partOn(g, id, c.day), c.day, {});
        edit.setTimes(c.typedStart, c.typedEnd);
        EXPECT_EQ(edit.durationText(), c.shown) << c.typedStart.toString().toStdString();
        if (&c == &cases[2]) {  // Tuesday's part as it opened: the line names Monday's start
            const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + QStringLiteral("/calendar");
            QDir().mkpath(dir);
            edit.show();
            QApplication::processEvents();
            for (const bool dark : {true, false}) {
                Theme::ScopedAppearance scope(dark);
                EXPECT_TRUE(edit.grab().save(dir + (dark ? "/entry-editor-dark.png" : "/entry-editor-light.png")));
            }
        }
        edit.footer()->triggerPrimary();
        const ManualEntry e = entry();
        EXPECT_EQ(e.start, c.wantStart) << c.typedStart.toString().toStdString();
        EXPECT_EQ(e.end, c.wantEnd) << c.typedEnd.toString().toStdString();
        EXPECT_EQ(e.seconds(), c.wantEnd - c.wantStart);
        store->deleteManual(id);
        grid.reset();
    }
}

// Delete on one day's part of an entry across midnight names the whole entry and removes it.
TEST_F(HourGridTest, DeleteFromOneDaysPartNamesTheWholeEntry) {
    auto hooks = std::make_shared<AppControllerHooks>();
    QStringList asked;
    bool answer = false;
    hooks->confirm = [&](const QString& title, const QString& message, const QString&) {
        asked << title + QStringLiteral(" | ") + message;
        return answer;
    };
    model->setController(hooks);
    manual(promo, Category::admin, at(2026, 3, 16, 22), at(2026, 3, 17, 2));
    model->calSelect(at(2026, 3, 16));
    HourGrid& g = open(CalView::week);
    const QString question = QStringLiteral("Remove this Admin entry? | 4h 00m from 16 Mar 22:00 to 17 Mar 02:00");
    for (const double day : {at(2026, 3, 16), at(2026, 3, 17)}) {
        send(&g, QEvent::MouseMove, middleOf(column(day)), Qt::NoButton, Qt::NoButton);
        ASSERT_TRUE(model->hoverDelete);
        model->hoverDelete();  // the Delete key
        EXPECT_EQ(asked.back(), question);
    }
    EXPECT_EQ(store->manualEntries(promo).size(), 1u);  // answered Cancel
    answer = true;
    send(&g, QEvent::MouseMove, middleOf(column(at(2026, 3, 17))), Qt::NoButton, Qt::NoButton);
    model->hoverDelete();
    EXPECT_TRUE(store->manualEntries(promo).empty());

    // An entry within one day keeps its short question.
    manual(promo, Category::admin, at(2026, 3, 16, 9), at(2026, 3, 16, 10));
    model->removeManualSegment(store->segments(at(2026, 3, 16), at(2026, 3, 17)).front());
    EXPECT_EQ(asked.back(), QStringLiteral("Remove this Admin entry? | 1h 00m on 16 Mar"));
}

// The pieces list of a merged block shows 13 rows at a time and scrolls to the others.
TEST_F(HourGridTest, PiecesListScrollsToEveryPiece) {
    MergedBlock block{promo, false, at(2026, 3, 16, 9), at(2026, 3, 16, 9), {}};
    for (int i = 0; i < 20; ++i) {
        SegmentRow piece{i + 1, promo, i % 2 ? Category::color : Category::editing, at(2026, 3, 16, 9, 3 * i),
                         at(2026, 3, 16, 9, 3 * i + 2), false, {}, {}};
        block.pieces.push_back(piece);
        block.end = piece.end;
    }
    MergedPiecesView list(block);
    list.show();
    QApplication::processEvents();
    ASSERT_TRUE(list.list());
    EXPECT_EQ(list.list()->height(), 260);
    QScrollBar* bar = list.list()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    // The last row is below the visible part until the list is scrolled to its end.
    QWidget* rows = list.list()->widget();
    const QRect last = MergedPiecesView::rowRect(19, rows->width());
    const QRect visible(QPoint(0, bar->value()), list.list()->viewport()->size());
    EXPECT_FALSE(visible.contains(last));
    bar->setValue(bar->maximum());
    const QRect scrolled(QPoint(0, bar->value()), list.list()->viewport()->size());
    EXPECT_TRUE(scrolled.contains(last));

    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + QStringLiteral("/calendar");
    QDir().mkpath(dir);
    for (const bool dark : {true, false}) {
        Theme::ScopedAppearance scope(dark);
        list.update();
        EXPECT_TRUE(list.grab().save(dir + (dark ? "/pieces-list-dark.png" : "/pieces-list-light.png")));
    }

    // Twelve pieces fit: 252 high, nothing to scroll.
    block.pieces.resize(12);
    MergedPiecesView twelve(block);
    twelve.show();
    QApplication::processEvents();
    EXPECT_EQ(twelve.list()->height(), 252);
    EXPECT_EQ(twelve.list()->verticalScrollBar()->maximum(), 0);
}

// "Save as admin" over a break fills only the untracked parts: a short tracked bit the grid
// does not draw, and another project's time the filter hides, keep their seconds alone.
TEST_F(HourGridTest, SaveAsAdminOverABreakCountsNoSecondTwice) {
    seg(promo, Category::editing, at(2026, 3, 17, 9), at(2026, 3, 17, 11));
    seg(promo, Category::audio, at(2026, 3, 17, 12), at(2026, 3, 17, 12, 1));
    seg(QStringLiteral("Docu"), Category::color, at(2026, 3, 17, 13), at(2026, 3, 17, 13, 20));
    seg(promo, Category::editing, at(2026, 3, 17, 14), at(2026, 3, 17, 15));
    model->setCalFilter(CalFilter::forProject(promo));
    model->calSelect(at(2026, 3, 17));
    HourGrid& g = open(CalView::day);
    ASSERT_EQ(g.columns()[0].blocks.hidden.size(), 1u);
    ASSERT_EQ(g.columns()[0].breaks.size(), 1u);
    const BreakInfo b = g.columns()[0].breaks[0];
    EXPECT_EQ(b.start, at(2026, 3, 17, 11));
    EXPECT_EQ(b.end, at(2026, 3, 17, 14));
    g.openBreak(0, 0);
    auto* view = g.openPopover()->findChild<BreakNoteView*>();
    ASSERT_TRUE(view);
    view->pick(QStringLiteral("\U0001F4DE Call"));
    view->setProject(promo);
    view->footer()->triggerPrimary();
    QApplication::processEvents();

    shoot(QStringLiteral("break-as-admin"));
    double admin = 0;
    for (const ManualEntry& e : store->manualEntries(promo)) {
        EXPECT_EQ(e.category, Category::admin);
        admin += e.seconds();
    }
    EXPECT_EQ(store->manualEntries(promo).size(), 3u);
    EXPECT_EQ(admin, 3 * 3600 - 60 - 20 * 60);
    // Every second of the break is counted once.
    double counted = 0;
    for (const SegmentRow& s : store->segments(b.start, b.end)) counted += std::min(s.end, b.end) - std::max(s.start, b.start);
    EXPECT_EQ(counted, b.end - b.start);
    // What the filter hides still shows as a gap between the admin entries.
    ASSERT_EQ(g.columns()[0].breaks.size(), 1u);
    EXPECT_EQ(g.columns()[0].breaks[0].start, at(2026, 3, 17, 13));
    EXPECT_EQ(g.columns()[0].breaks[0].end, at(2026, 3, 17, 13, 20));
}

// Pointer moves, drags and the counting refresh repaint only what they change: the hovered
// block, the tip, the drop preview's columns, today's column.
TEST_F(HourGridTest, RepaintsOnlyTheRegionsThatChange) {
    manual(promo, Category::admin, at(2026, 3, 17, 9), at(2026, 3, 17, 10));
    seg(promo, Category::editing, at(2026, 3, 16, 13), at(2026, 3, 16, 15));
    const qint64 live = seg(promo, Category::editing, at(2026, 3, 18, 10), clock);
    model->refresh();
    HourGrid& g = open(CalView::week);
    PaintRegions paints(&g);
    paints.take();
    const size_t tue = column(at(2026, 3, 17)), wed = column(at(2026, 3, 18)), mon = column(at(2026, 3, 16));

    // Onto a block: its outline and the tip.
    const QPointF on = middleOf(tue);
    send(&g, QEvent::MouseMove, on, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(g.hoveredBlock());
    const QRectF tipAt = g.tipRect();
    ASSERT_FALSE(tipAt.isEmpty());
    QRegion r = paints.take();
    EXPECT_FALSE(r.isEmpty());
    EXPECT_TRUE((r - around(g.blockRect(tue, g.columns()[tue].blocks.shown[0])) - around(tipAt, 1)).isEmpty())
        << r.boundingRect().x() << "," << r.boundingRect().y() << " " << r.boundingRect().width() << "x"
        << r.boundingRect().height();
    EXPECT_NE(r.boundingRect(), g.rect());

    // Along the block: the tip's old and new place only.
    send(&g, QEvent::MouseMove, on + QPointF(6, 3), Qt::NoButton, Qt::NoButton);
    r = paints.take();
    EXPECT_TRUE((r - around(tipAt, 1) - around(g.tipRect(), 1)).isEmpty());

    // Over another block: the two outlines and the tip.
    QRectF tipBefore = g.tipRect();
    send(&g, QEvent::MouseMove, middleOf(mon), Qt::NoButton, Qt::NoButton);
    r = paints.take();
    EXPECT_TRUE((r - around(g.blockRect(tue, g.columns()[tue].blocks.shown[0])) -
                 around(g.blockRect(mon, g.columns()[mon].blocks.shown[0])) - around(tipBefore, 1) -
                 around(g.tipRect(), 1))
                    .isEmpty());

    // A drag onto the next day: the block's column, the preview's, and the tip that goes.
    tipBefore = g.tipRect();
    const QPointF from = middleOf(tue);
    send(&g, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    paints.take();
    const QPointF to = from + QPointF(g.columnRect(tue).width(), 10);
    send(&g, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(g.drag());
    r = paints.take();
    const QRegion columns = around(g.columnRect(tue)) + g.columnRect(wed).toAlignedRect().adjusted(-2, -2, 2, 12);
    EXPECT_FALSE(r.isEmpty());
    EXPECT_TRUE((r - columns - around(tipBefore, 1)).isEmpty());
    send(&g, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);  // back where it began
    QApplication::processEvents();
    send(&g, QEvent::MouseMove, QPointF(2, 2), Qt::NoButton, Qt::NoButton);
    paints.take();

    // The tracker counts: the growing block, the now line and today's header only.
    clock += 120;
    store->updateEnd(live, clock);
    model->refresh();
    r = paints.take();
    EXPECT_FALSE(r.isEmpty());
    const QRectF header = g.headerRect(wed);
    const QRectF column = g.columnRect(wed);
    const QRectF nowLine(column.left(), g.yOf(wed, clock) - 4, column.width(), 8);
    EXPECT_TRUE((r - around(g.blockRect(wed, g.columns()[wed].blocks.shown.back())) - around(nowLine) -
                 around(QRectF(header.left(), header.top(), header.width(), column.top() - header.top())))
                    .isEmpty());
}

// ---- the days the clocks change (Berlin, 2026: 29 March has 23 hours, 25 October 25) ----

namespace {
// An instant written in UTC, so that no expected value goes through local time.
double utc(int mo, int d, int h, int mi) {
    return static_cast<double>(QDateTime(QDate(2026, mo, d), QTime(h, mi), Qt::UTC).toSecsSinceEpoch());
}
}  // namespace

// The grid shows all 25 hours of the day the clocks go back: an entry late that evening
// lies inside its column, and its bottom edge can be dragged. The spring day has 23.
TEST_F(HourGridTest, DaysOf25And23HoursShowAllTheirHours) {
    manual(promo, Category::admin, at(2026, 10, 25, 22, 30), at(2026, 10, 25, 23, 45));
    model->calSelect(at(2026, 10, 25));
    for (const CalView view : {CalView::week, CalView::day}) {
        SCOPED_TRACE(view == CalView::week ? "week" : "day");
        HourGrid& g = open(view);
        const size_t sun = column(at(2026, 10, 25));
        EXPECT_EQ(g.hi(), 25);
        const MergedBlock& b = g.columns()[sun].blocks.shown.at(0);
        const QRectF r = g.blockRect(sun, b), col = g.columnRect(sun);
        // Placed by the time since midnight: 22:30 is 23.5 hours into the day.
        EXPECT_DOUBLE_EQ(r.top(), col.top() + (23.5 - g.lo()) * g.hourHeight());
        EXPECT_LE(r.bottom(), col.bottom() + 0.01);
        shoot(view == CalView::week ? QStringLiteral("week-autumn-change") : QStringLiteral("day-autumn-change"));
        // The bottom edge a quarter hour up.
        const QPointF edge = bottomOf(sun, at(2026, 10, 25, 23, 45));
        dragTo(&g, edge, edge - QPointF(0, g.hourHeight() / 4));
        EXPECT_EQ(entry().end, at(2026, 10, 25, 23, 30));
        store->updateManual(entry().id, at(2026, 10, 25, 22, 30), at(2026, 10, 25, 23, 45), std::nullopt);
        model->refresh();
        grid.reset();
    }

    // Until midnight on the spring day: 23 hours, the block down to the column's foot.
    manual(QStringLiteral("Spring"), Category::admin, at(2026, 3, 29, 20), at(2026, 3, 30));
    model->calSelect(at(2026, 3, 29));
    HourGrid& g = open(CalView::day);
    EXPECT_EQ(g.hi(), 23);
    const QRectF r = g.blockRect(0, g.columns()[0].blocks.shown.at(0));
    EXPECT_DOUBLE_EQ(r.bottom(), g.columnRect(0).bottom());
}

// Dragged onto another day of the week, a block keeps its clock time, also onto and from
// the days the clocks change; a time the new day skips is the next valid one.
TEST_F(HourGridTest, ABlockMovedToAnotherDayKeepsItsClockTime) {
    struct Case {
        const char* what;
        double start, end, target;
        double wantStart, wantEnd;
    };
    const Case cases[] = {
        {"onto the spring day", at(2026, 3, 28, 10, 30), at(2026, 3, 28, 11, 30), at(2026, 3, 29), utc(3, 29, 8, 30),
         utc(3, 29, 9, 30)},
        {"from the spring day", at(2026, 3, 29, 10, 30), at(2026, 3, 29, 11, 30), at(2026, 3, 28), utc(3, 28, 9, 30),
         utc(3, 28, 10, 30)},
        {"onto the skipped hour", at(2026, 3, 28, 2, 30), at(2026, 3, 28, 3, 30), at(2026, 3, 29), utc(3, 29, 1, 0),
         utc(3, 29, 2, 0)},
        {"onto the autumn day", at(2026, 10, 24, 10, 30), at(2026, 10, 24, 11, 30), at(2026, 10, 25),
         utc(10, 25, 9, 30), utc(10, 25, 10, 30)},
        {"onto the repeated hour", at(2026, 10, 24, 2, 30), at(2026, 10, 24, 3), at(2026, 10, 25),
         utc(10, 25, 0, 30), utc(10, 25, 1, 0)},
        {"from the autumn day", at(2026, 10, 25, 22), at(2026, 10, 25, 23), at(2026, 10, 21), utc(10, 21, 20, 0),
         utc(10, 21, 21, 0)},
        // Friday's part of an entry until 02:30 onto Saturday: the end, carried along, is 03:00.
        {"across midnight into the skipped hour", at(2026, 3, 27, 23), at(2026, 3, 28, 2, 30), at(2026, 3, 28),
         utc(3, 28, 22, 0), utc(3, 29, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = manual(promo, Category::admin, c.start, c.end);
        model->calSelect(LocalCalendar::startOfDay(c.start));
        HourGrid& g = open(CalView::week);
        const size_t from = column(LocalCalendar::startOfDay(c.start)), to = column(c.target);
        const QPointF press = middleOf(from);
        const QPointF drop(g.columnRect(to).center().x(), press.y());
        send(&g, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        send(&g, QEvent::MouseMove, drop, Qt::NoButton, Qt::LeftButton);
        ASSERT_TRUE(g.drag());
        EXPECT_EQ(g.drag()->day, c.target);
        EXPECT_EQ(g.drag()->start, c.wantStart);  // the preview says where it lands
        send(&g, QEvent::MouseButtonRelease, drop, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        const ManualEntry e = entry();
        EXPECT_EQ(e.id, id);
        EXPECT_EQ(e.start, c.wantStart);
        EXPECT_EQ(e.end, c.wantEnd);
        store->deleteManual(id);
        model->refresh();
        grid.reset();
    }
}

// The block editor on the days the clocks change: a typed time the day skips is 03:00, a
// repeated one its first occurrence.
TEST_F(HourGridTest, EditorPlacesTimesOnTheDaysTheClocksChange) {
    struct Case {
        double day;
        QTime start, end;
        double wantStart, wantEnd;
        QString shown;
    };
    const Case cases[] = {
        {at(2026, 3, 29), QTime(2, 30), QTime(6, 0), utc(3, 29, 1, 0), utc(3, 29, 4, 0), "3h 00m"},
        {at(2026, 3, 29), QTime(1, 0), QTime(2, 30), utc(3, 29, 0, 0), utc(3, 29, 1, 0), "1h 00m"},
        {at(2026, 3, 29), QTime(2, 0), QTime(2, 59), utc(3, 29, 1, 0), utc(3, 29, 1, 0),
         "The end must be after the start"},
        {at(2026, 10, 25), QTime(2, 30), QTime(6, 0), utc(10, 25, 0, 30), utc(10, 25, 5, 0), "4h 30m"},
        {at(2026, 10, 25), QTime(1, 30), QTime(2, 30), utc(10, 24, 23, 30), utc(10, 25, 0, 30), "1h 00m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toString().toStdString() + " " + c.end.toString().toStdString());
        const qint64 id = manual(promo, Category::admin, c.day + 3600, c.day + 4 * 3600);
        model->calSelect(c.day);
        SegmentRow piece;
        for (const SegmentRow& s : model->calWeekSegments())
            if (s.id == id) piece = s;
        ASSERT_EQ(piece.id, id);
        ManualEditView edit(*model, piece, c.day, {});
        edit.setTimes(c.start, c.end);
        EXPECT_EQ(edit.startInstant(), c.wantStart);
        EXPECT_EQ(edit.endInstant(), c.wantEnd);
        EXPECT_EQ(edit.durationText(), c.shown);
        if (edit.isValid()) {
            edit.footer()->triggerPrimary();
            EXPECT_EQ(entry().start, c.wantStart);
            EXPECT_EQ(entry().end, c.wantEnd);
        }
        store->deleteManual(id);
    }
}
