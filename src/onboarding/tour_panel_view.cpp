#include "onboarding/tour_panel_view.h"

#include "foundation/theme.h"
#include "model/app_model.h"
#include "onboarding/tour_bubble.h"
#include "onboarding/tour_illustrations.h"
#include "ui/kit/kit_layout.h"
#include "ui/kit/soft_reveal.h"
#include "ui/kit/view_sync.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int arrowW = 18;
constexpr int arrowH = 10;

int stepIndex(const AppModel* model) {
    const int last = int(Tour::steps().size()) - 1;
    return std::clamp(model ? model->tourStep().value_or(0) : 0, 0, last);
}

}  // namespace

TourPanelView::TourPanelView(AppModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(contentWidth);
    auto* outer = KitLayout::vbox(0, this, QMargins(0, 6, 0, 26));
    outer->addSpacing(arrowH);
    // The column spans the whole width so that the bubble's shadow has room at its sides.
    column_ = new QWidget;
    KitLayout::vbox(12, column_, QMargins(20, 0, 20, 0));
    outer->addWidget(column_);
    queue_ = new SyncQueue(model, this, [this] { sync(); });
    sync();
}


void TourPanelView::sync() {
    const int i = stepIndex(model_);
    if (i != shown_) {
        shown_ = i;
        const TourStepInfo& info = Tour::steps()[size_t(i)];
        auto* layout = column_->layout();
        if (reveal_) {
            layout->removeWidget(reveal_);
            reveal_->hide();
            reveal_->deleteLater();
        }
        // The step's bubble and example come in together with the soft reveal.
        auto* content = new QWidget;
        auto* stack = KitLayout::vbox(12, content);
        bubble_ = new TourBubble(model_, i, info);
        stack->addWidget(bubble_);
        example_ = nullptr;
        if (info.hasExample()) {
            example_ = new TourExample(info.extra);
            example_->setFixedWidth(TourBubble::bubbleWidth);
            example_->setFixedHeight(example_->heightForWidth(TourBubble::bubbleWidth));
            stack->addWidget(example_);
        }
        content->adjustSize();
        reveal_ = new SoftReveal(content, false, column_);
        reveal_->resize(content->size());
        layout->addWidget(reveal_);
        reveal_->setShown(true, revealMs);
        // Laid out now, not at the next turn of the event loop: the panel is sized and placed
        // for this step at once, never for the step before (with its example's height).
        layout->activate();
        if (QLayout* outer = this->layout()) outer->activate();
        adjustSize();
    }
    update();
}

double TourPanelView::revealProgress() const { return reveal_ ? reveal_->progress() : 1.0; }

std::optional<double> TourPanelView::arrowX() const {
    return model_ ? model_->tourArrowX() : std::nullopt;
}

void TourPanelView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (bubble_) {
        // The shadow comes in with the bubble.
        p.save();
        p.setOpacity(std::clamp(revealProgress(), 0.0, 1.0));
        TourBubble::paintShadow(p, QRectF(QRect(bubble_->mapTo(this, QPoint()), bubble_->size())));
        p.restore();
    }
    const std::optional<double> x = arrowX();
    if (!x) return;  // the arrow keeps its room but is invisible
    const QRectF r(*x - arrowW / 2.0, 6, arrowW, arrowH);
    QPainterPath triangle;
    triangle.moveTo(r.center().x(), r.top());
    triangle.lineTo(r.right(), r.bottom());
    triangle.lineTo(r.left(), r.bottom());
    triangle.closeSubpath();
    p.fillPath(triangle, Theme::panel());
}

std::optional<TourPanelPlace> placeTourPanel(const TourPanelPlaceInput& in) {
    const QRectF& v = in.visible;
    const double w = in.size.width();
    const double h = in.size.height();
    TourPanelPlace out;
    if (in.placement == TourPlacement::statusItem && in.popover) {
        // Beside the popover, overlapping it by 14; its top 20 above the popover's, kept on screen.
        const QRectF& pop = *in.popover;
        double x = pop.left() - w + 14;
        if (x < v.left()) x = pop.right() - 14;
        const double y = std::min(v.bottom() - h, pop.top() - 20);
        out.frame = QRectF(x, y, w, h);
        return out;
    }
    if (in.placement == TourPlacement::statusItem && in.button) {
        // Hanging under the tray item, 6 from the screen's sides; the right limit wins.
        const QRectF& b = *in.button;
        double x = b.center().x() - w / 2;
        if (x < v.left() + 6) x = v.left() + 6;
        if (x > v.right() - w - 6) x = v.right() - w - 6;
        const double below = b.bottom() - 2;
        if (below + h <= v.bottom() || b.top() + 2 - h < v.top()) {
            out.frame = QRectF(x, below, w, h);
            out.arrowX = b.center().x() - x;
            return out;
        }
        // A tray at the bottom of the screen: the panel stands on the item instead, without the
        // arrow, which points up.
        out.frame = QRectF(x, b.top() + 2 - h, w, h);
        return out;
    }
    // Beside the main window, right first, overlapping its edge by 6.
    const QRectF& win = in.window;
    double x = win.right() - 6;
    if (v.right() < x + w) x = win.left() - w + 6;
    if (x < v.left() - 2) return std::nullopt;
    double y = win.center().y() - h / 2;
    if (y + h > v.bottom()) y = v.bottom() - h;
    if (y < v.top()) y = v.top();
    out.frame = QRectF(x, y, w, h);
    out.attached = true;
    return out;
}
