/*
 * Draws the period strip in two layers: PeriodTabs paints the well and the sliding raised
 * background, and the TabSegment children paint their titles over it. A click on a tab only sets
 * the model's period; the change comes back through the queue to sync(), which marks the chosen
 * tab and sends slide_ to its index. The raised background's rectangle is worked out from slide_
 * and the tabs' geometry while painting.
 */
#include "ui/main/period_tabs.h"

#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/card_background.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/well_background.h"
#include "ui/main/main_widgets.h"
#include "ui/kit/view_sync.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

TabSegment::TabSegment(const QString& title, std::function<void()> action, QWidget* parent)
    : QWidget(parent), title_(title), action_(std::move(action)) {
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(20);
    setCursor(Qt::PointingHandCursor);
    hover_ = new AnimatedValue(this, 0.0);
}

double TabSegment::hoverProgress() const { return hover_->value(); }

void TabSegment::setOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    update();
}

void TabSegment::click() {
    if (action_) action_();
}

void TabSegment::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The chosen tab has no hover fill, as the raised background already lies behind it.
    const double h = on_ ? 0.0 : hover_->value();
    if (h > 0) p.fillPath(KitPaint::continuousRect(QRectF(rect()), 8), KitPaint::faded(Theme::chipHover(), h));
    const QFont base = KitFont::font(13, on_ ? QFont::DemiBold : QFont::Medium);
    const QStaticText& text = label(base);
    p.setFont(label_.font);
    p.setPen(on_ ? Theme::text() : KitPaint::mix(Theme::muted(), Theme::text(), hover_->value()));
    // Centred as a one-line drawText centres: on the font's line box.
    const QFontMetricsF metrics(label_.font);
    const QRectF box = QRectF(rect()).adjusted(4, 0, -4, 0);
    const QPointF at(box.center().x() - text.size().width() / 2, box.center().y() - metrics.height() / 2);
    p.drawStaticText(at, text);
}

// Cached by width and font alone, which is enough because the title is fixed at construction.
const QStaticText& TabSegment::label(const QFont& base) {
    if (label_.width == width() && label_.base == base) return label_.text;
    // Narrow tabs shrink the title (to three quarters at most), then elide it.
    QFont f = base;
    const double avail = width() - 8;
    const double natural = QFontMetricsF(f).horizontalAdvance(title_);
    // At a width of 68 the title has 60: one 75 long is scaled by 0.8 to size 10.4, one 100 long
    // stops at 0.75, size 9.75, and is then elided.
    if (natural > avail && natural > 0) KitFont::setSize(f, 13 * std::max(0.75, avail / natural));
    label_.base = base;
    label_.font = f;
    label_.width = width();
    label_.text.setTextFormat(Qt::PlainText);
    label_.text.setText(QFontMetricsF(f).elidedText(title_, Qt::ElideRight, avail));
    label_.text.prepare(QTransform(), f);
    return label_.text;
}

void TabSegment::enterEvent(QEnterEvent*) {
    hovering_ = true;
    hover_->animateTo(1.0, 120, KitEasing::easeOut());
}

void TabSegment::leaveEvent(QEvent*) {
    hovering_ = false;
    hover_->animateTo(0.0, 120, KitEasing::easeOut());
}

void TabSegment::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release inside the tab, so a press can be called off by moving away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
}

// ---------------------------------------------------------------------------------------

PeriodTabs::PeriodTabs(AppModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* row = hbox(this, 2, {3, 3, 3, 3});
    QPointer<AppModel> m(model);
    for (Period period : Periods::allCases) {
        auto* tab = new TabSegment(shortLabel(period), [m, period] {
            if (m) m->setPeriod(period);
        });
        tab->setAttribute(Qt::WA_TranslucentBackground);
        row->addWidget(tab, 1);
        // tabs_ keeps the order of Periods::allCases; sync() and tab() rely on the shared index.
        tabs_.push_back(tab);
    }
    slide_ = new AnimatedValue(this, 0);
    slide_->onChange = [this] { update(); };
    queue_ = new SyncQueue(model, this, [this] { sync(); });
    sync();
    // Jumps to the chosen index, so the strip does not open with a slide from the first tab.
    slide_->setValue(slide_->target());
}

void PeriodTabs::sync() {
    if (!model_) return;
    int chosen = 0;
    for (size_t i = 0; i < tabs_.size(); ++i) {
        const bool on = Periods::allCases[i] == model_->period();
        tabs_[i]->setOn(on);
        if (on) chosen = static_cast<int>(i);
    }
    // Compared with the target, not the moving value, so a sync in mid-slide does not restart the
    // animation.
    if (slide_->target() != chosen) slide_->animateTo(chosen, 300, KitEasing::spring());
}

TabSegment* PeriodTabs::tab(Period period) const {
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (Periods::allCases[i] == period) return tabs_[i];
    return nullptr;
}

QRectF PeriodTabs::tabRect(int index) const {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return {};
    return QRectF(tabs_[static_cast<size_t>(index)]->geometry());
}

QRectF PeriodTabs::selectionRect() const {
    const double v = slide_->value();
    // With v at 1.25 the rectangle lies a quarter of the way from tab 1 to tab 2: x of 50 and 100
    // gives 62.5. With v on the last tab hi is clamped to lo, and t is 0.
    const int lo = static_cast<int>(std::floor(v));
    const int hi = std::min(lo + 1, static_cast<int>(tabs_.size()) - 1);
    const QRectF a = tabRect(lo);
    const QRectF b = tabRect(hi);
    const double t = v - lo;
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y(), a.width() + (b.width() - a.width()) * t, a.height());
}

void PeriodTabs::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The selection follows from the tabs' geometry and is not stored, so a repaint is enough.
    update();
}

void PeriodTabs::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    WellBackground::paint(p, QRectF(rect()), 11);
    const QRectF sel = selectionRect();
    if (sel.isValid()) CardBackground::paint(p, sel, 8, false, 0, std::nullopt);
}
