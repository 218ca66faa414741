/*
 * Draws a card behind one content widget and raises both while the pointer is over it. Enter and
 * leave events set hovering_, which starts lift_; each change of lift_ runs applyLift(), which
 * moves the content through LiftLayout and refreshes the ShadowLayer that paints the background.
 * The content moves in whole pixels, the background in fractions.
 */
#include "ui/kit/hover_card.h"

#include "ui/kit/card_background.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/shadow_layer.h"

#include <QLayout>
#include <QPainter>

#include <cmath>

// Lays out one widget over the whole rectangle, raised by an offset that does not count
// for size hints.
class LiftLayout : public QLayout {
public:
    explicit LiftLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    // QLayout does not delete the items of a subclass, so they are freed here; the widgets belong
    // to their parent.
    ~LiftLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    // Holds one item at most: a new one replaces the old item but leaves the old widget alive.
    void addItem(QLayoutItem* item) override {
        while (QLayoutItem* old = takeAt(0)) delete old;
        item_ = item;
    }
    int count() const override { return item_ ? 1 : 0; }
    QLayoutItem* itemAt(int i) const override { return i == 0 ? item_ : nullptr; }
    QLayoutItem* takeAt(int i) override {
        if (i != 0 || !item_) return nullptr;
        QLayoutItem* it = item_;
        item_ = nullptr;
        return it;
    }
    QSize sizeHint() const override { return item_ ? item_->sizeHint() : QSize(0, 0); }
    QSize minimumSize() const override { return item_ ? item_->minimumSize() : QSize(0, 0); }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return item_ && item_->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return item_ ? item_->heightForWidth(w) : 0; }
    void setGeometry(const QRect& r) override {
        QLayout::setGeometry(r);
        if (!item_) return;
        if (QWidget* w = item_->widget()) {
            // Set directly, so the item's alignment is not applied and the widget gets the full
            // rectangle, only shifted.
            w->setGeometry(r.translated(0, -offset_));
        } else {
            item_->setGeometry(r.translated(0, -offset_));
        }
    }
    void setOffset(int offset) {
        if (offset == offset_) return;
        offset_ = offset;
        // Places the item again in the same rectangle without invalidating the layout, so an
        // animation step does not make the parents measure again.
        setGeometry(geometry());
    }

private:
    QLayoutItem* item_ = nullptr;
    int offset_ = 0;
};

HoverCard::HoverCard(QWidget* content, double radius, bool strong, bool hover, QWidget* parent)
    : QWidget(parent), radius_(radius), strong_(strong), hover_(hover) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_Hover);
    // The layout and lift_ must exist before setContent() and the paint callback use them.
    layout_ = new LiftLayout(this);
    lift_ = new AnimatedValue(this, 0.0);
    lift_->onChange = [this] { applyLift(); };
    layer_ = new ShadowLayer(this, CardBackground::overhang(), [this](QPainter& p) {
        const double t = liftProgress();
        const QRectF r = QRectF(rect()).translated(0, -2.0 * t);
        CardBackground::paint(p, r, radius_, strong_, t, std::nullopt);
    });
    if (content) setContent(content);
}

// Takes over the content and destroys the previous one; null leaves the card empty. Passing the
// current widget must return early, or it would be deleted while still in use.
void HoverCard::setContent(QWidget* content) {
    if (content_ == content) return;
    if (content_) {
        layout_->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content_) layout_->addWidget(content_);
}

void HoverCard::setRadius(double radius) {
    radius_ = radius;
    layer_->refresh();
}

void HoverCard::setStrong(bool strong) {
    strong_ = strong;
    layer_->refresh();
}

void HoverCard::setHover(bool hover) {
    hover_ = hover;
    lift_->animateTo(hover_ && hovering_ ? 1.0 : 0.0, 180);
}

// Reads 0 as soon as hover is switched off, even while lift_ is still running down.
double HoverCard::liftProgress() const { return hover_ ? lift_->value() : 0.0; }

double HoverCard::contentOffset() const { return 2.0 * liftProgress(); }

void HoverCard::enterEvent(QEnterEvent*) { setHovering(true); }

void HoverCard::leaveEvent(QEvent*) { setHovering(false); }

// The pointer is tracked and reported even with hover off, so setHover(true) can lift a card
// already under the pointer.
void HoverCard::setHovering(bool on) {
    if (hovering_ == on) return;
    hovering_ = on;
    lift_->animateTo(hover_ && hovering_ ? 1.0 : 0.0, 180);
    emit hoveringChanged(on);
}

void HoverCard::applyLift() {
    // Rounded to whole pixels: at progress 0.3 the offset 0.6 becomes 1, and from 0.75 it is 2.
    layout_->setOffset(int(std::lround(contentOffset())));
    layer_->refresh();
}

void HoverCard::paintEvent(QPaintEvent*) {
    // An active layer paints the card itself; drawing here too would double translucent colours.
    if (layer_->active()) return;
    QPainter p(this);
    layer_->drawInto(p);
}

HoverCard* card(QWidget* content, double radius, bool strong, bool hover) {
    return new HoverCard(content, radius, strong, hover);
}
