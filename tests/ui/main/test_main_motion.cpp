// The main window's motion: cards joining and leaving the list, the cards' hover lift, the
// expanded section's reveal, the banner and the side panel. Each animation is run to its end
// through its own animation object, and the views must end in the state they show without
// animations.

#include "main_fixture.h"

#include "held_animations.h"

#include "foundation/money.h"
#include "foundation/theme.h"
#include "ui/kit/animations.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/soft_reveal.h"
#include "ui/main/admin_list.h"
#include "ui/main/banner_view.h"
#include "ui/main/live_card.h"
#include "ui/main/main_view.h"
#include "ui/main/project_card.h"
#include "ui/main/sidebar.h"
#include "ui/main/slide_fade.h"
#include "ui/main/tracker_page.h"

#include <QLineEdit>
#include <QVariantAnimation>

namespace {

// Views of a type without its own meta-object, counted by their C++ type.
template <typename T>
int countOf(const QWidget& root) {
    int n = 0;
    for (QWidget* w : root.findChildren<QWidget*>()) n += dynamic_cast<T*>(w) ? 1 : 0;
    return n;
}

bool isMotion(const QWidget* w, MotionEffect::Kind kind) {
    const auto* e = dynamic_cast<const MotionEffect*>(w->graphicsEffect());
    return e && e->kind() == kind;
}

QStringList cardNames(const TrackerPage& page) {
    QStringList out;
    for (const ProjectCard* c : page.cards()) out << c->row().name;
    return out;
}

}  // namespace

class MainMotion : public MainViewsTest {
protected:
    void SetUp() override {
        MainViewsTest::SetUp();
        Animations::setEnabled(true);
    }
    void TearDown() override {
        Animations::setEnabled(false);
        MainViewsTest::TearDown();
    }
};

TEST_F(MainMotion, CardsJoinAndLeaveTheListThenSettleInPlace) {
    seg(QStringLiteral("Alpha"), Category::editing, at(2026, 3, 18, 9), 3600);
    TrackerPage page(model.get());
    refresh();
    page.resize(900, 1200);
    page.show();
    ProjectCard* alpha = page.card(QStringLiteral("Alpha"));
    ASSERT_TRUE(alpha);
    EXPECT_FALSE(alpha->graphicsEffect());  // a list filled out of sight shows at once

    seg(QStringLiteral("Beta"), Category::color, at(2026, 3, 18, 11), 600);
    refresh();
    ProjectCard* beta = page.card(QStringLiteral("Beta"));
    ASSERT_TRUE(beta);
    EXPECT_TRUE(isMotion(beta, MotionEffect::Kind::slideFade));
    EXPECT_LT(SlideFade::progress(beta), 1.0);
    refresh();  // the per-second refresh keeps the joining card
    EXPECT_EQ(page.card(QStringLiteral("Beta")), beta);
    runToEnd(&page);
    EXPECT_FALSE(beta->graphicsEffect());
    EXPECT_TRUE(beta->isVisible());
    EXPECT_EQ(cardNames(page), QStringList({"Beta", "Alpha"}));

    // Alpha edited last moves to the top: both cards travel to their new places.
    const int top = beta->y();
    seg(QStringLiteral("Alpha"), Category::editing, at(2026, 3, 18, 12), 300);
    refresh();
    EXPECT_EQ(cardNames(page), QStringList({"Alpha", "Beta"}));
    EXPECT_EQ(alpha->y(), top);
    auto* moving = dynamic_cast<MotionEffect*>(alpha->graphicsEffect());
    ASSERT_TRUE(isMotion(alpha, MotionEffect::Kind::shift));
    EXPECT_GT(moving->offset(), 0);  // drawn from its old place below
    EXPECT_TRUE(isMotion(beta, MotionEffect::Kind::shift));
    runToEnd(&page);
    EXPECT_FALSE(alpha->graphicsEffect());
    EXPECT_FALSE(beta->graphicsEffect());
    const double alphaTime = alpha->row().total;
    model->setSearch(QStringLiteral("Beta"));
    settle();
    EXPECT_EQ(cardNames(page), QStringList({"Beta"}));
    const auto ghosts = page.findChildren<SlideFadeGhost*>();
    ASSERT_EQ(ghosts.size(), 1);  // Alpha's way out plays over the list
    EXPECT_FALSE(page.card(QStringLiteral("Alpha")));
    runToEnd(&page);
    EXPECT_TRUE(page.findChildren<SlideFadeGhost*>().isEmpty());
    EXPECT_TRUE(alpha->isHidden());  // kept out of the list for its return
    EXPECT_EQ(countOf<ProjectCard>(page), 2);

    // Back in the list, Alpha's card is the one that left, with its figures, entering again.
    seg(QStringLiteral("Alpha"), Category::editing, at(2026, 3, 18, 11, 30), 60);
    model->setSearch(QString());
    settle();
    EXPECT_EQ(cardNames(page), QStringList({"Alpha", "Beta"}));
    EXPECT_EQ(page.card(QStringLiteral("Alpha")), alpha);
    EXPECT_EQ(alpha->row().total, alphaTime + 60);
    EXPECT_TRUE(isMotion(alpha, MotionEffect::Kind::slideFade));
    runToEnd(&page);
    EXPECT_TRUE(alpha->isVisible());
    EXPECT_EQ(countOf<ProjectCard>(page), 2);
}

TEST_F(MainMotion, OpenCardsLiftTwoPointsWhileHovered) {
    seg(QStringLiteral("Open"), Category::editing, at(2026, 3, 18, 9), 3600);
    seg(QStringLiteral("Done"), Category::editing, at(2026, 3, 18, 7), 3600);
    store->setCompleted(QStringLiteral("Done"), at(2026, 3, 18, 8));
    store->setBudget(QStringLiteral("Done"), 0, 80, 0);
    TrackerPage page(model.get());
    page.resize(900, 1200);
    page.show();
    refresh();
    ProjectCard* open = page.card(QStringLiteral("Open"));
    ProjectCard* done = page.card(QStringLiteral("Done"));
    ASSERT_TRUE(open && done);
    KitLabel* name = open->findChildren<KitLabel*>().front();
    const int restY = name->mapTo(open, QPoint()).y();
    const QRect place = open->geometry();

    open->setHovering(true);
    EXPECT_DOUBLE_EQ(open->liftOffset(), 0.0);  // eases in
    runToEnd(open);
    EXPECT_DOUBLE_EQ(open->hoverProgress(), 1.0);
    EXPECT_DOUBLE_EQ(open->liftOffset(), 2.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(name->mapTo(open, QPoint()).y(), restY - 2);
    EXPECT_EQ(open->geometry(), place);  // the list does not move
    EXPECT_TRUE(open->detailsShown());     // faded in with the hover
    for (QWidget* w : open->findChildren<QWidget*>()) EXPECT_FALSE(w->graphicsEffect());

    open->setHovering(false);
    runToEnd(open);
    EXPECT_DOUBLE_EQ(open->liftOffset(), 0.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(name->mapTo(open, QPoint()).y(), restY);
    EXPECT_FALSE(open->detailsShown());

    KitLabel* earned = nullptr;
    for (KitLabel* l : done->findChildren<KitLabel*>())
        if (l->text() == money(80)) earned = l;
    ASSERT_TRUE(earned);
    EXPECT_EQ(earned->color().alpha(), 0);  // its room is kept, its text shows with the hover
    done->setHovering(true);
    runToEnd(done);
    EXPECT_DOUBLE_EQ(done->hoverProgress(), 1.0);
    EXPECT_DOUBLE_EQ(done->liftOffset(), 0.0);  // completed cards do not lift
    EXPECT_EQ(earned->color(), Theme::doneText());
}

TEST_F(MainMotion, ExpandedSectionRevealsAndGoesAway) {
    seg(QStringLiteral("Promo"), Category::editing, at(2026, 3, 18, 9), 3600);
    TrackerPage page(model.get());
    page.resize(900, 1200);
    page.show();
    refresh();
    ProjectCard* card = page.card(QStringLiteral("Promo"));
    card->clicked();
    settle();
    SoftReveal* reveal = card->expandedReveal();
    ASSERT_TRUE(reveal);
    EXPECT_TRUE(reveal->shown());
    runToEnd(card);
    EXPECT_DOUBLE_EQ(reveal->progress(), 1.0);
    EXPECT_TRUE(card->adminList()->isVisible());

    clock += 10;
    card->clicked();
    settle();
    ASSERT_EQ(card->expandedReveal(), reveal);  // plays its way out first
    EXPECT_FALSE(reveal->shown());
    runToEnd(card);
    refresh();
    EXPECT_FALSE(card->expandedReveal());
    EXPECT_FALSE(card->adminList());
}

TEST_F(MainMotion, BannerSlidesInAndOut) {
    MainView view(model.get());
    view.resize(1100, 720);
    view.show();
    settle();
    model->showBanner(QStringLiteral("Budget reached"), QStringLiteral("Promo used all its hours."), true);
    settle();
    BannerView* banner = view.banner();
    ASSERT_TRUE(banner);
    EXPECT_LT(SlideFade::progress(banner), 1.0);
    runToEnd(&view);
    EXPECT_FALSE(banner->graphicsEffect());
    EXPECT_TRUE(banner->isVisible());

    banner->close();
    settle();
    EXPECT_FALSE(view.banner());
    EXPECT_EQ(view.findChildren<SlideFadeGhost*>().size(), 1);
    runToEnd(&view);
    EXPECT_TRUE(view.findChildren<SlideFadeGhost*>().isEmpty());
    EXPECT_EQ(countOf<BannerView>(view), 0);
}

TEST_F(MainMotion, SidePanelSlidesOutKeepingItsWidthAndNarrowsToIcons) {
    MainView view(model.get());
    view.resize(1100, 720);
    view.show();
    settle();
    auto* slide = view.findChild<QVariantAnimation*>();
    ASSERT_TRUE(slide);

    model->setSidebar(SidebarMode::hidden);
    settle();
    slide->setCurrentTime(slide->duration() / 2);
    const int half = view.sidebarWidth();
    EXPECT_GT(half, 0);
    EXPECT_LT(half, 196);
    EXPECT_EQ(view.sidebar()->width(), 196);  // slides out whole
    EXPECT_EQ(view.sidebar()->x(), half - 196);
    runToEnd(&view);
    EXPECT_EQ(view.sidebarWidth(), 0);
    EXPECT_TRUE(view.sidebar()->isHidden());

    model->setSidebar(SidebarMode::icons);
    settle();
    EXPECT_FALSE(view.sidebar()->isHidden());
    EXPECT_EQ(view.sidebar()->width(), 68);
    runToEnd(&view);
    EXPECT_EQ(view.sidebarWidth(), 68);
    EXPECT_EQ(view.sidebar()->x(), 0);

    model->setSidebar(SidebarMode::open);
    settle();
    slide->setCurrentTime(slide->duration() / 2);
    EXPECT_EQ(view.sidebar()->width(), view.sidebarWidth());  // between modes it widens in place
    runToEnd(&view);
    EXPECT_EQ(view.sidebarWidth(), 196);
    EXPECT_EQ(view.sidebar()->geometry(), QRect(0, 0, 196, view.sidebar()->parentWidget()->height()));
}

TEST_F(MainMotion, LiveCardEasesIntoOverBudgetAndGlowsWithTheRing) {
    HeldAnimationClock clock;
    seg("Promo", Category::editing, at(2026, 3, 18, 8), 3000);
    store->setBudget("Promo", 1, 100, 0);  // 50 min of 1 h
    goLive("Promo");
    TrackerPage page(model.get());
    refresh();
    page.resize(1000, 1400);
    page.show();
    LiveCard& card = *page.liveCard();
    const BudgetSummary under = *model->liveBudget();
    ASSERT_FALSE(under.isOver());
    EXPECT_EQ(card.secondLineColor(), under.color());
    EXPECT_EQ(card.ring()->glow(), KitPaint::faded(under.color(), 0.35));

    seg("Promo", Category::editing, at(2026, 3, 18, 9), 1800);  // now 80 min of 60
    refresh();
    const BudgetSummary over = *model->liveBudget();
    ASSERT_TRUE(over.isOver());
    ASSERT_NE(over.color(), under.color());
    EXPECT_EQ(card.secondLineColor(), over.color());
    const auto line = card.findChildren<KitLabel*>();
    KitLabel* second = nullptr;
    for (KitLabel* l : line)
        if (l->text() == over.line()) second = l;
    ASSERT_TRUE(second);
    EXPECT_NE(second->color(), over.color());  // on its way over 0.3 s
    runToEnd(&card);
    EXPECT_EQ(second->color(), over.color());
    EXPECT_EQ(card.ring()->glow(), KitPaint::faded(over.color(), 0.35));

    goLive("Promo", std::nullopt, TrackState::paused);
    settle();
    EXPECT_EQ(card.pillColor(), model->liveColor());
    EXPECT_EQ(card.stateText(), "Paused");
    EXPECT_EQ(card.findChildren<SlideFadeGhost*>().size(), 1);  // the old state fades over the new
    runToEnd(&card);
    EXPECT_TRUE(card.findChildren<SlideFadeGhost*>().isEmpty());
    EXPECT_EQ(card.findChildren<KitLabel*>().front()->color(), model->liveColor());
}

TEST_F(MainMotion, SearchFieldSlidesInAndOut) {
    TrackerPage page(model.get());
    page.resize(900, 1200);
    page.show();
    refresh();
    QWidget* field = page.searchField()->parentWidget();
    model->setShowSearch(true);
    settle();
    EXPECT_TRUE(page.searchShown());
    EXPECT_TRUE(isMotion(field, MotionEffect::Kind::slideFade));
    runToEnd(&page);
    EXPECT_FALSE(field->graphicsEffect());
    EXPECT_TRUE(field->isVisible());

    model->setShowSearch(false);
    settle();
    EXPECT_FALSE(page.searchShown());
    EXPECT_EQ(page.findChildren<SlideFadeGhost*>().size(), 1);
    runToEnd(&page);
    EXPECT_TRUE(page.findChildren<SlideFadeGhost*>().isEmpty());
    EXPECT_EQ(page.searchField()->parentWidget(), field);  // the field is kept for the next time
}

TEST_F(MainMotion, MotionsStartAfterTheirFirstFrameInWhichAFadeDrawsNothing) {
    // The first frame of a joining card is the one that lays out and paints the list: however
    // far the fade has got when it comes, it draws nothing and takes no snapshot, and the next
    // frame draws the card from its snapshot at the fade's opacity.
    HeldAnimationClock clock;
    QWidget parent;
    parent.resize(200, 200);
    auto* card = new QWidget(&parent);
    card->setGeometry(20, 100, 160, 60);
    card->setAutoFillBackground(true);
    QPalette pal = card->palette();
    pal.setColor(QPalette::Window, Qt::red);
    card->setPalette(pal);
    parent.show();
    // The card's opacity at its place, 0 to 255, over the parent's grey ground.
    const auto redAt = [](const QImage& image) {
        const QRgb place = image.pixel(100, 130);
        return qRed(place) - qGreen(place);
    };

    for (const bool enters : {false, true}) {
        if (enters) SlideFade::enter(card, 300);
        else SlideFade::fadeIn(card, 300);
        auto* motion = dynamic_cast<MotionEffect*>(card->graphicsEffect());
        ASSERT_TRUE(motion) << enters;
        auto* run = card->findChild<QVariantAnimation*>();
        ASSERT_TRUE(run) << enters;
        run->setCurrentTime(200);  // the list took long to make: the first frame comes late
        ASSERT_GT(motion->progress(), 0.5);
        EXPECT_EQ(redAt(parent.grab().toImage()), 0) << enters;
        EXPECT_EQ(motion->snapshots(), 0) << enters;
        const QImage next = parent.grab().toImage();
        EXPECT_EQ(motion->snapshots(), 1) << enters;
        if (!enters) {
            EXPECT_GT(redAt(next), 100);  // drawn in place, well on its way in
        }
        runToEnd(&parent);
        EXPECT_FALSE(card->graphicsEffect()) << enters;
        EXPECT_EQ(redAt(parent.grab().toImage()), 255) << enters;
    }

    // The motion's clock starts behind the paint of the frame it was asked in, so a frame that
    // took long to make is not followed at once by the next one.
    struct PaintWatch : QObject {
        std::function<void()> painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && painted) painted();
            return false;
        }
    } watch;
    parent.installEventFilter(&watch);
    QCoreApplication::sendPostedEvents();
    SlideFade::fadeIn(card, 300);
    auto* run = card->findChild<QVariantAnimation*>();
    ASSERT_TRUE(run);
    std::optional<QAbstractAnimation::State> atPaint;
    watch.painted = [&] {
        if (!atPaint) atPaint = run->state();
    };
    EXPECT_EQ(run->state(), QAbstractAnimation::Stopped);
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(atPaint.has_value());
    EXPECT_EQ(*atPaint, QAbstractAnimation::Stopped);
    EXPECT_EQ(run->state(), QAbstractAnimation::Running);
    runToEnd(&parent);
    EXPECT_FALSE(card->graphicsEffect());
}
