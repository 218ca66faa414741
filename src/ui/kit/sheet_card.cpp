/*
 * Stacks an optional eyebrow above a content column and draws the card's look through one routine,
 * run by the shadow layer while that is active and by the card's own paint event otherwise.
 */
#include "ui/kit/sheet_card.h"

#include "ui/kit/card_background.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/shadow_layer.h"

#include <QBoxLayout>
#include <QPainter>

#include <cmath>

SheetCard::SheetCard(std::optional<QString> label, std::optional<QColor> tint, double minHeight,
                     QWidget* content, QWidget* parent)
    : QWidget(parent), tint_(tint) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(int(std::lround(minHeight)));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 12, 14, 12);
    outer->setSpacing(10);
    if (label) {
        eyebrow_ = new Eyebrow(*label, this);
        outer->addWidget(eyebrow_);
    }
    content_ = new QVBoxLayout();
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(10);
    outer->addLayout(content_);
    // Takes the spare height, so the content stays at the top of a card taller than it.
    outer->addStretch(1);
    if (content) addWidget(content);
    // The layer becomes the card's sibling, not its child, and deletes itself after the card is
    // destroyed.
    layer_ = new ShadowLayer(this, CardBackground::overhang(), [this](QPainter& p) { draw(p); });
}

void SheetCard::addWidget(QWidget* widget) { content_->addWidget(widget); }

void SheetCard::addLayout(QLayout* layout) { content_->addLayout(layout); }

void SheetCard::draw(QPainter& p) {
    const QRectF r(rect());
    if (tint_) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(KitPaint::continuousRect(r, 12), KitPaint::faded(*tint_, 0.09));
        KitPaint::strokeCentred(p, r, 12, KitPaint::faded(*tint_, 0.32), 1.0);
    } else {
        CardBackground::paint(p, r, 12, false, 0.0, std::nullopt);
    }
}

void SheetCard::paintEvent(QPaintEvent*) {
    // The active layer shows this look underneath; painting it again would double the translucent
    // tint.
    if (layer_->active()) return;
    QPainter p(this);
    draw(p);
}
