/*
 * Plays a timed script over the calendar: a drawn pointer glides to a spot, a menu opens, an entry
 * is picked and added, and a replay button fades in. play() queues the steps through after(), the
 * steps change flags and animated values, and paintEvent() draws from those values. The flags only
 * report the state, while the opacities decide what is visible. Every position derives from slot_,
 * and run_ ties each queued step to the playing that queued it.
 */
#include "onboarding/calendar_add_demo.h"

#include "foundation/local_calendar.h"
#include "foundation/theme.h"
#include "foundation/wall_clock.h"
#include "model/app_model.h"
#include "model/demo_data.h"
#include "onboarding/tour_illustrations.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/press_style.h"
#include "ui/kit/symbols.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double menuWidth = 230;

// The header takes index 0, so the script's picked_ = 1 means "Add Filming here…". Reordering
// these entries also affects pickPoint(), which aims at a fixed height in the menu.
std::vector<std::optional<QString>> menuItems(const QString& header) {
    return {header, QStringLiteral("Add Filming here\u2026"), QStringLiteral("Add Pre-production here\u2026"),
            QStringLiteral("Add Admin here\u2026")};
}

QFont playFont() {
    return KitFont::font(11.5, QFont::DemiBold);
}

// "Play again" on an accent capsule, drawn at the opacity it fades in with.
class PlayAgainButton : public PressStyle {
  public:
    std::function<double()> opacity;

    explicit PlayAgainButton(QWidget* parent) : PressStyle(150, 8, parent) {
        // Left padding, symbol, gap, text and right padding. drawButton() places its parts with
        // the same 10, 5 and 10, so both must change together.
        const double w = 10 + Symbols::boxSize(10) + 5 +
                         QFontMetricsF(playFont()).horizontalAdvance(QStringLiteral("Play again")) + 10;
        setFixedSize(int(std::ceil(w)), 24);
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void drawButton(QPainter& p, const QRectF& frame) override {
        p.setRenderHint(QPainter::Antialiasing);
        if (opacity) p.setOpacity(p.opacity() * std::clamp(opacity(), 0.0, 1.0));
        p.fillPath(KitPaint::capsule(frame), Theme::pause());
        const double s = Symbols::boxSize(10);
        Symbols::draw(p, QRectF(frame.left() + 10, frame.center().y() - s / 2, s, s),
                      QStringLiteral("arrow.counterclockwise"), 10, Qt::white, true);
        p.setFont(playFont());
        p.setPen(Qt::white);
        p.drawText(frame.adjusted(10 + s + 5, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Play again"));
    }

  public:
    // Called for each change of the fade value, since the button reads its opacity only while
    // drawing.
    void repaint() { refresh(); }
};

}  // namespace

CalendarAddDemo::CalendarAddDemo(AppModel* model, const QRectF& slot, QWidget* parent, Scheduler scheduler,
                                 Actions actions)
    : QWidget(parent),
      model_(model),
      slot_(slot),
      scheduler_(std::move(scheduler)),
      actions_(std::move(actions)) {
    // A scheduler passed in wins, then the shared default, then a timer. The timer has this widget
    // as its context, so it does not fire after the widget is gone; 0.4 s becomes 400 ms.
    if (!scheduler_) scheduler_ = defaultScheduler();
    if (!scheduler_) {
        scheduler_ = [this](double seconds, std::function<void()> work) {
            QTimer::singleShot(int(std::lround(seconds * 1000)), this, std::move(work));
        };
    }
    // While the script plays, clicks pass through to what lies beneath. setDone() turns this off,
    // as otherwise the button, being a child, would get no clicks either.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    cx_ = new AnimatedValue(this);
    cy_ = new AnimatedValue(this);
    cursorOpacity_ = new AnimatedValue(this, 0);
    menuOpacity_ = new AnimatedValue(this, 0);
    pulseT_ = new AnimatedValue(this, 0);
    doneOpacity_ = new AnimatedValue(this, 0);
    auto* again = new PlayAgainButton(this);
    again->opacity = [this] { return doneOpacity_->value(); };
    doneOpacity_->onChange = [again] { again->repaint(); };
    again_ = again;
    again_->setAction([this] { playAgain(); });
    again_->hide();
    if (parent) setGeometry(parent->rect());
    placeButton();
    play();
}

CalendarAddDemo::~CalendarAddDemo() {
    // Steps still pending from this playing find another number and do nothing.
    ++run_;
}

CalendarAddDemo::Scheduler& CalendarAddDemo::defaultScheduler() {
    static Scheduler scheduler;
    return scheduler;
}

// Shifts the pointer by as much as the band's corner moved. It starts from target() rather than
// value(), so a change in mid-glide keeps the destination and not a point on the way. The menu and
// the ring need no shift, as they are worked out from slot_ when painted.
void CalendarAddDemo::setSlot(const QRectF& slot) {
    if (slot == slot_) return;
    const QPointF moved = slot.topLeft() - slot_.topLeft();
    slot_ = slot;
    cx_->setValue(cx_->target() + moved.x());
    cy_->setValue(cy_->target() + moved.y());
    placeButton();
    update();
}

double CalendarAddDemo::playAgainOpacity() const { return doneOpacity_->value(); }

QPointF CalendarAddDemo::tip() const {
    return QPointF(slot_.center().x(), slot_.top() + 14);
}

QPointF CalendarAddDemo::cursor() const {
    return QPointF(cx_->value(), cy_->value());
}

QRectF CalendarAddDemo::menuRect() const {
    const QPointF t = tip();
    const double h = MockMenu::menuHeight(menuItems(QString()));
    // The menu's middle lies 56 below the tip. With the tip at x 300 it spans 304 to 534; in a
    // widget 500 wide that passes the limit of 492, so it flips to span 66 to 296.
    QRectF r(t.x() + 4, t.y() + 4 + 52 - h / 2, menuWidth, h);
    // As a real context menu does, it opens to the left of the pointer where the right side has
    // no room, and stays inside the window top to bottom.
    const double margin = 8;
    if (width() > 0 && r.right() > width() - margin) r.moveRight(t.x() - 4);
    // The outer max lets the top margin win when the widget is too low for the whole menu. An
    // unsized widget skips both adjustments.
    if (height() > 0) r.moveTop(std::max(margin, std::min(r.top(), height() - margin - h)));
    return r;
}

QPointF CalendarAddDemo::pickPoint() const {
    // On the second entry ("Add Filming here…"), 56 in from the menu's leading edge.
    const QRectF r = menuRect();
    // Measured from menuRect(), so the pointer still meets the entry after the menu has flipped or
    // been pushed up or down.
    return QPointF(r.left() + 56, r.center().y() - 17);
}

QString CalendarAddDemo::header(std::optional<double> addDay, double now) {
    // 36000 s is 10 hours, so a day given by its start normally reads 10:00.
    const double at = addDay.value_or(now) + 36000;
    return QLocale()
        .toString(LocalCalendar::toDateTime(at), QStringLiteral("ddd d MMM \u00B7 HH:mm"))
        .toUpper();
}

void CalendarAddDemo::placeButton() {
    again_->move(int(std::lround(slot_.center().x() - again_->width() / 2.0)),
                 int(std::lround(slot_.bottom() + 22 - again_->height() / 2.0)));
}

// Wraps a step in two checks: the widget must still exist, because a scheduler passed in may
// outlive it, and run_ must still be the number the step was queued with. A replay thereby
// silences leftovers of the previous playing without cancelling them.
void CalendarAddDemo::after(double seconds, int run, std::function<void()> action) {
    QPointer<CalendarAddDemo> self(this);
    scheduler_(seconds, [self, run, action = std::move(action)] {
        if (self && self->run_ == run) action();
    });
}

// The button fades in over 250 ms but disappears at once, so a replay starts with a clear picture.
void CalendarAddDemo::setDone(bool done) {
    done_ = done;
    setAttribute(Qt::WA_TransparentForMouseEvents, !done);
    again_->setVisible(done);
    if (done)
        doneOpacity_->animateTo(1, 250);
    else
        doneOpacity_->setValue(0);
}

void CalendarAddDemo::play() {
    // All steps of this playing share the number read here, so run_ must be raised before play()
    // is called, not after.
    const int n = run_;
    const QPointF t = tip();
    showMenu_ = false;
    menuOpacity_->setValue(0);
    picked_.reset();
    cx_->setValue(t.x() + 90);
    cy_->setValue(t.y() - 70);
    showCursor_ = true;
    cursorOpacity_->animateTo(1, 250);
    update();

    // Times count from the start of play(), not from the previous step. The glide ends at 1.2 s,
    // ahead of the click at 1.35 s. The tip is read again here because the band may have moved
    // since.
    after(0.4, n, [this] {
        const QPointF tt = tip();
        cx_->animateTo(tt.x(), 800, KitEasing::easeInOut());
        cy_->animateTo(tt.y(), 800, KitEasing::easeInOut());
    });
    // The ring's progress returns to 0 first, so a replay shows the whole pulse again.
    after(1.35, n, [this] {
        pulse_ = false;
        pulseT_->setValue(0);
        pulse_ = true;
        pulseT_->animateTo(1, 450);
        showMenu_ = true;
        menuOpacity_->animateTo(1, 150);
        update();
    });
    // This glide takes 0.4 s and arrives at 2.3 s, just before the entry lights up at 2.35 s.
    after(1.9, n, [this] {
        const QPointF pick = pickPoint();
        cx_->animateTo(pick.x(), 400, KitEasing::easeInOut());
        cy_->animateTo(pick.y(), 400, KitEasing::easeInOut());
    });
    after(2.35, n, [this] {
        picked_ = 1;
        update();
    });
    after(2.9, n, [this] {
        showMenu_ = false;
        menuOpacity_->animateTo(0, 150);
        update();
        // An action passed in replaces the model's operation; they never both run. With neither,
        // the animation plays on without adding anything.
        if (actions_.add)
            actions_.add();
        else if (model_)
            model_->tourAddFilming();
    });
    after(3.4, n, [this] {
        showCursor_ = false;
        cursorOpacity_->animateTo(0, 300);
    });
    after(3.8, n, [this] { setDone(true); });
}

void CalendarAddDemo::playAgain() {
    // The entry goes before the script restarts, since the new playing adds it again at 2.9 s.
    if (actions_.remove)
        actions_.remove(true);
    else if (model_)
        model_->tourRemoveFilming(true);
    setDone(false);
    ++run_;
    play();
}

void CalendarAddDemo::paintEvent(QPaintEvent*) {
    // Painted from back to front: menu, ring, pointer, so the pointer stays visible over the entry
    // it picks.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF t = tip();

    // The menu, scaled up from 0.96 at its top-leading corner as it fades in.
    if (const double o = menuOpacity_->value(); o > 0.001) {
        const QRectF r = menuRect();
        p.save();
        p.setOpacity(o);
        const double s = 0.96 + 0.04 * o;
        // Moving the corner to the origin and back keeps it fixed while the menu grows. At half
        // opacity the scale is 0.98.
        p.translate(r.topLeft());
        p.scale(s, s);
        p.translate(-r.topLeft());
        MockMenu::draw(p, r, menuItems(header(DemoData::addDay, wallClockNow())), picked_, true);
        p.restore();
    }

    // The pulse ring: small and visible, then large and transparent.
    {
        // Halfway through, the ring is 20 wide at opacity 0.45; at the end its opacity is 0 and it
        // is no longer drawn.
        const double k = pulseT_->value();
        const double size = 6 + (34 - 6) * k;
        const double opacity = 0.9 * (1 - k);
        if (opacity > 0.001) {
            p.save();
            p.setOpacity(opacity);
            p.setPen(QPen(Theme::pause(), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(t.x() - size / 2, t.y() - size / 2, size, size));
            p.restore();
        }
    }

    // The pointer, its tip at the cursor.
    if (const double o = cursorOpacity_->value(); o > 0.001) {
        const QPointF c = cursor();
        const double box = Symbols::boxSize(22);
        // The symbol is drawn around its centre, so the box is offset by 6 and 10 to bring the
        // arrow's point to the cursor. A black copy one lower serves as its shadow.
        const QRectF r(c.x() + 6 - box / 2, c.y() + 10 - box / 2, box, box);
        p.save();
        p.setOpacity(o * 0.6);
        Symbols::draw(p, r.translated(0, 1), QStringLiteral("cursorarrow"), 22, Qt::black);
        p.setOpacity(o);
        Symbols::draw(p, r, QStringLiteral("cursorarrow"), 22, Qt::white);
        p.restore();
    }
}
