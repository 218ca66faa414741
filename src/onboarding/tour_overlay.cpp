/*
 * Dims the main window around the places a tour step talks about, rings them, and keeps the step's
 * bubble, closing card and illustration beside them. Changes run through sync(): it collects the
 * marked places, derives a Layout from them by static functions that touch no widget, aims the
 * hole and ring animations, rebuilds the widgets if the step or the bubble's home changed, then
 * positions them. Scrolling, resizing and layout changes in the parent only request a sync through
 * the queue. Painting reads the stored layout and the two animated values, so layout_ has to be
 * current before rebuild(), place() or a repaint uses it.
 */
#include "onboarding/tour_overlay.h"

#include "onboarding/tour_final_card.h"

#include "foundation/theme.h"
#include "model/app_model.h"
#include "onboarding/calendar_add_demo.h"
#include "onboarding/tour_bubble.h"
#include "onboarding/tour_final_card.h"
#include "onboarding/tour_illustrations.h"
#include "ui/kit/animations.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_layout.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/rect_drawable.h"
#include "ui/kit/soft_reveal.h"
#include "ui/kit/tour_spot.h"
#include "ui/kit/view_sync.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Without a model or a current step this gives 0, and a step past the end gives the last one, so
// callers can index Tour::steps() directly. The clamp needs at least one step in that table.
int stepIndex(const AppModel* model) {
    const int last = int(Tour::steps().size()) - 1;
    return std::clamp(model ? model->tourStep().value_or(0) : 0, 0, last);
}

bool panelPlacement(TourPlacement p) {
    return p == TourPlacement::besideWindow || p == TourPlacement::statusItem;
}

QRectF interpolate(const QRectF& a, const QRectF& b, double t) {
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t,
                  a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t);
}

// Uses the widget's present size, so size it first. The result is rounded to whole pixels: a 75
// wide widget centred on x = 100 starts at 62.5, which becomes 63.
void centreAt(QWidget* w, const QPointF& c) {
    w->move(int(std::lround(c.x() - w->width() / 2.0)), int(std::lround(c.y() - w->height() / 2.0)));
}

// Until the closing card is built: its title on the panel colour.
void paintRing(QPainter& p, const QRectF& r, bool strong) {
    if (!isDrawable(r)) return;
    const QColor accent = Theme::pause();
    // The glow: wider, fainter strokes around the ring.
    const double glow = strong ? 0.6 : 0.3;
    // Goes from the widest stroke to the narrowest, and the overlaps add up towards the ring. For
    // a strong ring, k = 5 is 17.5 wide at alpha 0.0192 and k = 1 is 5.5 wide at alpha 0.096.
    for (int k = 5; k >= 1; --k) {
        QColor c = accent;
        c.setAlphaF(float(glow * 0.16 * (6 - k) / 5.0));
        p.strokePath(KitPaint::continuousRect(r, 16), QPen(c, (strong ? 2.5 : 1.5) + 3.0 * k));
    }
    QColor line = accent;
    line.setAlphaF(strong ? 1.0f : 0.7f);
    p.strokePath(KitPaint::continuousRect(r, 16), QPen(line, strong ? 2.5 : 1.5));
}

}  // namespace

QPainterPath DimShape::path(const QRectF& r) const {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(r);
    for (const QRectF& h : {hole, hole2}) {
        // A hole of 1 or less in either direction is left out. The zero-size holes that layout()
        // uses for absent places therefore leave the dimming unbroken.
        if (h.width() > 1 && h.height() > 1) path.addPath(KitPaint::continuousRect(h, 16));
    }
    return path;
}

// Neither grown nor clipped, unlike spotRect(), so a place scrolled out of the window still has a
// centre here.
std::optional<QPointF> TourOverlay::centre(std::optional<TourSpot> spot, const Spots& spots) {
    if (!spot || spots.empty()) return std::nullopt;
    const auto it = spots.find(*spot);
    if (it == spots.end()) return std::nullopt;
    const QPointF c = it->second.center();
    if (!std::isfinite(c.x()) || !std::isfinite(c.y())) return std::nullopt;
    return c;
}

std::optional<QRectF> TourOverlay::spotRect(std::optional<TourSpot> spot, double grow, const Spots& spots,
                                            const QSizeF& size) {
    if (!spot) return std::nullopt;
    const auto it = spots.find(*spot);
    if (it == spots.end()) return std::nullopt;
    const QRectF bounds = QRectF(QPointF(0, 0), size).adjusted(3, 3, -3, -3);
    // Growing comes before clipping, so a place at the window's edge loses its margin there. With
    // grow 6 in a 1000 by 700 window, a mark at (0, 100) of 200 by 40 becomes (3, 94) of 203 by
    // 52. What is left after clipping decides whether the place counts at all.
    const QRectF r = it->second.adjusted(-grow, -grow, grow, grow).intersected(bounds);
    if (!isDrawable(r)) return std::nullopt;
    return r;
}

// Works with the nominal 360 by 220 bubble, not the widget's real size, keeping 14 from the place
// and 12 from the window's edges. The tries run in order and the first that fits wins. With W =
// 1000, H = 700 and an ordinary spot at (100, 200) of 300 by 50, below fits because 250 + 14 + 220
// = 484 is under 688, so the centre is (250, 374).
QPointF TourOverlay::bubblePoint(const TourStepInfo& info, const std::optional<QRectF>& spot, double W,
                                 double H) {
    if (!spot) return QPointF(W / 2, H / 2);
    const QRectF& S = *spot;
    const double h = bubbleHeight;
    // 192 is half the bubble's width plus the 12 margin. In a window narrower than 384 the two
    // limits cross and the right one wins; std::clamp would be undefined there.
    const double xC = std::min(W - 192, std::max(192.0, S.center().x()));
    const double yC = std::min(H - h / 2 - 12, std::max(h / 2 + 12, S.center().y()));
    // A preference only: if the space above is too small, the step goes through the same tries as
    // the others.
    if (info.placement == TourPlacement::above && S.top() - 14 - h > 12)
        return QPointF(xC, S.top() - 14 - h / 2);
    if (info.spot && TourSpots::isSide(*info.spot) && S.right() + 14 + 360 < W - 12)
        return QPointF(S.right() + 14 + 180, yC);
    if (S.bottom() + 14 + h < H - 12) return QPointF(xC, S.bottom() + 14 + h / 2);
    if (S.top() - 14 - h > 12) return QPointF(xC, S.top() - 14 - h / 2);
    if (S.right() + 14 + 360 < W - 12) return QPointF(S.right() + 14 + 180, yC);
    if (S.left() - 14 - 360 > 12) return QPointF(S.left() - 14 - 180, yC);
    // Nothing fits beside the place, so the bubble sits 16 above the window's bottom and may cover
    // part of it.
    return QPointF(xC, H - h / 2 - 16);
}

TourOverlay::Layout TourOverlay::layout(int step, const Spots& spots, const QSizeF& size, bool tourOutside) {
    const auto& steps = Tour::steps();
    const int i = std::clamp(step, 0, int(steps.size()) - 1);
    const TourStepInfo& info = steps[size_t(i)];
    const TourStepInfo* prev = i > 0 ? &steps[size_t(i - 1)] : nullptr;

    Layout out;
    out.spot = spotRect(info.spot, info.spot == TourSpot::page ? 2 : 6, spots, size);
    out.also = spotRect(info.also, 4, spots, size);
    // Chooses a zero-size hole for a place that can't be drawn: at the place's own centre, else at
    // the centre of the previous step's place. The gliding hole then shrinks into, or later grows
    // out of, a sensible point instead of the window's corner.
    auto fallback = [&](std::optional<TourSpot> own, std::optional<TourSpot> before) {
        if (auto c = centre(own, spots)) return QRectF(*c, QSizeF(0, 0));
        if (prev) {
            if (auto c = centre(before, spots)) return QRectF(*c, QSizeF(0, 0));
        }
        return QRectF();
    };
    out.hole = out.spot ? *out.spot : fallback(info.spot, prev ? prev->spot : std::nullopt);
    out.hole2 = out.also ? *out.also : fallback(info.also, prev ? prev->also : std::nullopt);
    // Both are needed: a step meant for the side panel still gets its bubble inside the window
    // while tourOutside is false.
    out.outside = panelPlacement(info.placement) && tourOutside;
    out.dim = info.final ? 0.62 : 0.55;
    if (!info.final && !out.outside) out.bubble = bubblePoint(info, out.spot, size.width(), size.height());
    return out;
}

TourOverlay::TourOverlay(AppModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    // The animated values and the queue must exist before the first sync(), which reads the values
    // at once and can lead to requests on the queue.
    holeT_ = new AnimatedValue(this, 1);
    ring_ = new AnimatedValue(this, 1);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    queue_ = new SyncQueue(model, this, [this] { sync(); });
    sync();
}

TourOverlay::~TourOverlay() = default;

void TourOverlay::requestSync() {
    queue_->request();
}

// Runs with each sync so that scroll areas created since the last one are picked up; watched_
// keeps a bar from being connected twice. Removing a destroyed bar matters because a new one could
// get the same address and would then be skipped.
void TourOverlay::watchScrolling() {
    QWidget* root = parentWidget();
    if (!root) return;
    for (QAbstractScrollArea* area : root->findChildren<QAbstractScrollArea*>()) {
        for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
            if (!bar || watched_.contains(bar)) continue;
            watched_.insert(bar);
            connect(bar, &QScrollBar::valueChanged, this, [this] { requestSync(); });
            connect(bar, &QObject::destroyed, this, [this, bar] { watched_.remove(bar); });
        }
    }
}

bool TourOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            // The overlay follows the new size at once, while the places are read again by the
            // queued sync. The event is passed on, so the parent still handles it.
            setGeometry(parentWidget()->rect());
            requestSync();
        } else if (event->type() == QEvent::LayoutRequest) {
            requestSync();
        }
    }
    return QWidget::eventFilter(watched, event);
}

TourBubble* TourOverlay::bubble() const {
    return bubble_;
}

QWidget* TourOverlay::finalCard() const {
    return final_;
}

QWidget* TourOverlay::card() const {
    return card_;
}

CalendarAddDemo* TourOverlay::calendarDemo() const {
    return demo_;
}

QRectF TourOverlay::drawnHole() const {
    return interpolate(holeFrom_, holeTo_, holeT_->value());
}

double TourOverlay::ringOpacity() const {
    return ring_->value();
}

void TourOverlay::sync() {
    if (!model_) return;
    if (QWidget* root = parentWidget()) spots_ = collectTourSpots(root);
    watchScrolling();
    const int i = stepIndex(model_);
    const TourStepInfo& info = Tour::steps()[size_t(i)];
    const bool placing = model_->tourPlacing();
    const Layout next = layout(i, spots_, QSizeF(size()), model_->tourOutside());

    // The first hole glides to the new place with a step change, unless the page moves.
    const bool glides = !placing && Animations::enabled();
    // Has to be tested before shown_ is updated below. A first sync, with shown_ at -1, goes to
    // the last branch and puts the hole straight in place.
    if (glides && i != shown_ && shown_ >= 0) {
        // Read before the target and progress are reset, so a step change in the middle of a glide
        // goes on from where the hole is drawn.
        holeFrom_ = drawnHole();
        holeTo_ = next.hole;
        holeT_->setValue(0);
        holeT_->animateTo(1, 300, KitEasing::easeInOut());
    } else if (glides && holeT_->running()) {
        // Only the target moves; the glide keeps its start and progress. Once it has ended, the
        // branch below makes the hole follow scrolling without delay.
        holeTo_ = next.hole;
    } else {
        holeFrom_ = holeTo_ = next.hole;
        holeT_->setValue(1);
    }
    if (placing)
        ring_->setValue(0);
    else if (ring_->target() < 1)
        ring_->animateTo(1, 200);
    layout_ = next;
    // While the bubble sits in the side panel (which never takes the keyboard), Return in the
    // main window moves on as it would in the bubble. Only then: it must not compete with the
    // bubble's own key inside the window.
    const bool keysHere = next.outside && !info.final;
    if (keysHere && outsideKeys_.empty()) {
        for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
            auto* shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this] {
                // The step is read when the key is pressed, so the same shortcuts serve several
                // outside steps in a row.
                if (model_ && shown_ >= 0) model_->tourGo(shown_ + 1);
            });
            outsideKeys_.emplace_back(shortcut);
        }
    } else if (!keysHere && !outsideKeys_.empty()) {
        for (const QPointer<QShortcut>& shortcut : outsideKeys_) delete shortcut.data();
        outsideKeys_.clear();
    }

    // Other syncs only reposition, so scrolling doesn't recreate the bubble or restart its reveal.
    // A bubble moving between window and side panel on the same step also needs a rebuild.
    if (i != shown_ || next.outside != builtOutside_) {
        const bool stepChanged = i != shown_;
        shown_ = i;
        builtOutside_ = next.outside;
        rebuild(i, info);
        if (stepChanged) {
            // The page settles after the step change (cards open, the side panel slides).
            QPointer<TourOverlay> self(this);
            // The first sync falls within the 300 ms glide and bends it to the new target; the
            // second comes after its end and corrects the hole directly.
            for (int ms : {250, 520}) {
                QTimer::singleShot(ms, this, [self] {
                    if (self) self->requestSync();
                });
            }
        }
    }
    place(info);
    for (const QPointer<QWidget>& w : extras_) {
        if (w) w->setVisible(!placing);
    }
    raise();
    update();
}

// Reads layout_.outside, so sync() stores the new layout first. While the bubble is outside, card_
// stays null.
void TourOverlay::rebuild(int step, const TourStepInfo& info) {
    // The old bubble leaves with the soft reveal; the closing card goes at once.
    if (auto* leaving = qobject_cast<SoftReveal*>(card_.data()); leaving && Animations::enabled()) {
        leaving->setShown(false, 300);
        // Its Return key no longer competes with the new bubble's.
        if (QWidget* content = leaving->content()) content->setEnabled(false);
        // 320 ms lets the 300 ms reveal finish. With the leaving widget as context, the timer
        // lapses if that widget is destroyed earlier.
        QTimer::singleShot(320, leaving, [leaving] { leaving->deleteLater(); });
    } else if (card_) {
        card_->deleteLater();
    }
    // Cleared although the old widget may still be fading, so place() and paintEvent() deal with
    // the new card alone.
    card_ = nullptr;
    bubble_ = nullptr;
    final_ = nullptr;
    if (info.final) {
        final_ = new TourFinalCard(model_, this);
        final_->setFixedWidth(int(finalCardWidth));
        final_->adjustSize();
        final_->show();
        card_ = final_;
    } else if (!layout_.outside) {
        bubble_ = new TourBubble(model_, step, info);
        bubble_->adjustSize();
        auto* reveal = new SoftReveal(bubble_, false, this);
        reveal->resize(bubble_->size());
        reveal->setShown(true, 300);
        card_ = reveal;
    }

    // The illustration is rebuilt with the step, except the calendar demo, which keeps playing
    // while its step stays.
    for (const QPointer<QWidget>& w : extras_) {
        if (w) w->deleteLater();
    }
    extras_.clear();
    if (demo_ && info.extra != TourExtra::calendarAdd) {
        demo_->deleteLater();
        demo_ = nullptr;
    }
    switch (info.extra) {
        case TourExtra::addMenus: {
            auto* add = new MockMenu(MockMenu::addMenuItems(), 2, false, this);
            add->setMenuWidth(210);
            auto* project = new MockMenu(MockMenu::projectMenuItems(), std::nullopt, false, this);
            project->setMenuWidth(280);
            // place() relies on this order: the add menu first, the project menu second.
            extras_ = {add, project};
            break;
        }
        case TourExtra::notification:
            extras_ = {new MockNotification(this)};
            break;
        case TourExtra::filmingDays:
        case TourExtra::awayPrompt:
            // With the bubble outside, TourPanelView shows the example under it, so none is made
            // here.
            if (!layout_.outside) {
                auto* example = new TourExample(info.extra, this);
                example->setFixedWidth(int(bubbleWidth));
                example->setFixedHeight(example->heightForWidth(int(bubbleWidth)));
                extras_ = {example};
            }
            break;
        // place() creates the demo, because it needs the slot's rectangle.
        case TourExtra::calendarAdd:
        case TourExtra::none:
            break;
    }
    for (const QPointer<QWidget>& w : extras_) {
        if (w) w->show();
    }
}

void TourOverlay::place(const TourStepInfo& info) {
    const double W = width();
    const double H = height();
    if (final_) {
        final_->adjustSize();
        centreAt(final_, QPointF(W / 2, H / 2));
    } else if (card_ && layout_.bubble) {
        card_->show();
        centreAt(card_, *layout_.bubble);
    } else if (card_) {
        card_->hide();
    }

    switch (info.extra) {
        case TourExtra::addMenus:
            if (extras_.size() == 2 && extras_[0] && extras_[1]) {
                extras_[0]->setVisible(bool(layout_.spot));
                extras_[1]->setVisible(bool(layout_.spot));
                if (layout_.spot) {
                    const QRectF& S = *layout_.spot;
                    // The menus hang 6 below the place, but start no lower than 200 above the
                    // window's bottom.
                    const double top = std::min(H - 200, S.bottom() + 6);
                    // 105 is half the 210 wide menu, so its left edge lies 6 inside the place's:
                    // with S.left() at 20 the menu spans 26 to 236.
                    centreAt(extras_[0], QPointF(S.left() + 6 + 105, top + 8 + 60));
                    // 140 is half of 280, which lines up the right edges; the W - 150 limit leaves
                    // 10 to the window's edge.
                    centreAt(extras_[1], QPointF(std::min(W - 150, S.right() - 140), top + 8 + 96));
                }
            }
            break;
        case TourExtra::notification:
            // 170 is half the banner's width and 16 its distance from the right edge: at W = 1000
            // it spans 644 to 984.
            if (!extras_.isEmpty() && extras_[0]) centreAt(extras_[0], QPointF(W - 170 - 16, 54));
            break;
        case TourExtra::filmingDays:
        case TourExtra::awayPrompt:
            if (!extras_.isEmpty() && extras_[0]) centreAt(extras_[0], QPointF(W / 2, H - 150));
            break;
        case TourExtra::calendarAdd: {
            // Takes the mark as collected, without the growth and clipping of layout_.spot. If the
            // slot is no longer drawable the demo is dropped, and a new one starts when it
            // returns.
            const auto it = spots_.find(TourSpot::addSlot);
            const bool drawable = it != spots_.end() && isDrawable(it->second);
            if (!drawable) {
                if (demo_) demo_->deleteLater();
                demo_ = nullptr;
            } else if (!demo_) {
                demo_ = new CalendarAddDemo(model_, it->second, this);
                demo_->show();
            } else {
                demo_->setGeometry(rect());
                demo_->setSlot(it->second);
            }
            if (demo_) demo_->setVisible(!model_->tourPlacing());
            break;
        }
        case TourExtra::none:
            break;
    }
    // The illustrations and the demo are created after the card and would otherwise lie over it.
    if (card_) card_->raise();
}

void TourOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the first hole glides; the second jumps to its new place, and the rings below are drawn
    // at the destination from the start.
    const DimShape shape{drawnHole(), layout_.hole2};
    QColor dim(0, 0, 0);
    dim.setAlphaF(float(layout_.dim));
    p.fillPath(shape.path(QRectF(rect())), dim);
    // Painted by the overlay because a widget can't draw outside its own rectangle, and before the
    // opacity is set so that the ring's fade doesn't affect it.
    if (bubble_ && card_ && card_->isVisible()) TourBubble::paintShadow(p, QRectF(card_->geometry()));
    const double o = ring_->value();
    if (o <= 0.001) return;
    p.setOpacity(o);
    if (layout_.spot) paintRing(p, *layout_.spot, true);
    if (layout_.also) paintRing(p, *layout_.also, false);
}

// The overlay takes every click that misses the bubble, the card and the demo's button.
void TourOverlay::mousePressEvent(QMouseEvent* event) {
    // An ignored mouse event would go on to the parent, which is the window content being covered.
    event->accept();
}
void TourOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
void TourOverlay::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}
void TourOverlay::wheelEvent(QWheelEvent* event) {
    // Keeps the wheel from reaching the parent as well.
    event->accept();
}
void TourOverlay::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}
