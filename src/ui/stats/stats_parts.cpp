/*
 * Builds the headings, cards and segmented switch that present figures, leaving the content to the
 * caller. The cards create their labels once in the constructor; later calls to set change texts,
 * visibility and colour on those same labels. The switch computes its geometry in one helper, in
 * unscaled coordinates, and sizing, painting and hit testing all derive from it. A click only
 * reports an index through the callback, so the raised segment moves when the owner calls
 * setSelected.
 */
#include "ui/stats/stats_parts.h"

#include "foundation/theme.h"
#include "ui/kit/card_background.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/pointer_cursor.h"
#include "ui/kit/well_background.h"
#include "ui/project/project_parts.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>

using namespace ProjectParts;

QWidget* pageTitle(const QString& eyebrow, const QString& title, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* col = column(2, w);
    col->addWidget(new Eyebrow(eyebrow, w));
    auto* t = label(title, 22, QFont::Bold, Theme::text, KitFont::Design::standard, w);
    t->setMinimumScale(0.7);
    col->addWidget(t);
    return w;
}

// ---- segmented well ----

namespace {
constexpr double wellPad = 3, segGap = 2, segHeight = 28, segPad = 12;
QFont segFont(bool on) { return KitFont::font(12, on ? QFont::DemiBold : QFont::Medium); }
}  // namespace

SegmentedWell::SegmentedWell(QStringList labels, int selected, std::function<void(int)> onPick, QWidget* parent)
    : QWidget(parent), labels_(std::move(labels)), selected_(selected), onPick_(std::move(onPick)) {
    setAttribute(Qt::WA_TranslucentBackground);
    pointer(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Does not run the callback, so an owner can call this from inside onPick without a loop.
void SegmentedWell::setSelected(int index) {
    if (index == selected_) return;
    selected_ = index;
    update();
}

void SegmentedWell::setScale(double scale) {
    // The negated test also turns away NaN. Painting and hit testing divide by the scale, so it
    // must stay above zero.
    if (scale == scale_ || !(scale > 0)) return;
    scale_ = scale;
    updateGeometry();
    update();
}

// Reports the index even when it is already the selected one, and leaves selected_ untouched.
void SegmentedWell::pick(int index) {
    if (index >= 0 && index < labels_.size() && onPick_) onPick_(index);
}

// Walks the labels from the left. With text widths of 40 and 50, choice 0 starts at 3 and is 64
// wide, and choice 1 starts at 69 and is 74 wide. An index out of range gives an empty rectangle.
QRectF SegmentedWell::segment(int i) const {
    double x = wellPad;
    for (int k = 0; k < labels_.size(); ++k) {
        // Measured in the heavier chosen weight for all labels, so the segments keep their places
        // when the selection moves.
        const double w = QFontMetricsF(segFont(true)).horizontalAdvance(labels_[k]) + 2 * segPad;
        if (k == i) return QRectF(x, wellPad, w, segHeight);
        x += w + segGap;
    }
    return {};
}

// With the last segment ending at 143, the well is 146 by 34 at full scale and 73 by 17 at half.
// Rounding up keeps the right and bottom edges from being cut.
QSize SegmentedWell::sizeHint() const {
    const QRectF last = segment(int(labels_.size()) - 1);
    return QSize(int(std::ceil((last.right() + wellPad) * scale_)), int(std::ceil((segHeight + 2 * wellPad) * scale_)));
}

void SegmentedWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale_, scale_);
    // The painter is already scaled, so the widget's size is divided back to fill it exactly once.
    WellBackground::paint(p, QRectF(QPointF(0, 0), QSizeF(width() / scale_, height() / scale_)));
    for (int i = 0; i < labels_.size(); ++i) {
        const QRectF r = segment(i);
        const bool on = i == selected_;
        if (on) CardBackground::paint(p, r, 8, false, 0, std::nullopt);
        p.setFont(segFont(on));
        p.setPen(on ? Theme::text() : Theme::muted());
        p.drawText(r, Qt::AlignCenter, labels_[i]);
    }
}

void SegmentedWell::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // The mouse position is in widget pixels and the segments are unscaled, hence the division. A
    // release in the padding or in a gap picks nothing.
    for (int i = 0; i < labels_.size(); ++i)
        if (segment(i).contains(e->position() / scale_)) pick(i);
}

// ---- cards ----

CardBackground* paddedCard(double radius, int h, int v, int spacing, QVBoxLayout** content, QWidget* parent) {
    // The caller must pass a valid content pointer; it receives the card's own layout to fill.
    auto* card = new CardBackground(radius, false, false, std::nullopt, parent);
    auto* col = column(spacing, card);
    col->setContentsMargins(h, v, h, v);
    *content = col;
    return card;
}

KpiCard::KpiCard(const QString& title, bool moneyColor, QWidget* parent)
    : CardBackground(14, false, false, std::nullopt, parent) {
    auto* col = column(4, this);
    col->setContentsMargins(14, 12, 14, 12);
    col->addWidget(new Eyebrow(title, this));
    value_ = label(QString(), 24, QFont::Bold, moneyColor ? Theme::positive : Theme::text, KitFont::Design::standard,
                   this);
    value_->setMinimumScale(0.6);
    col->addWidget(value_);
    auto* line = row(4);
    // The colour is a function that reads up_, so one label serves both directions.
    change_ = label(QString(), 11, QFont::Bold, [this] { return up_ ? Theme::positive() : Theme::negative(); },
                    KitFont::Design::standard, this);
    change_->hide();
    line->addWidget(change_);
    sub_ = label(QString(), 11, QFont::Normal, Theme::dim, KitFont::Design::standard, this);
    sub_->setMinimumScale(0.8);
    line->addWidget(sub_, 1);
    col->addLayout(line);
}

void KpiCard::set(const QString& value, const std::optional<ChangeText>& change, const QString& sub) {
    value_->setText(value);
    if (change) {
        // The colour follows up_ and not the text, so a flip asks for its own repaint.
        if (change->up != up_) {
            up_ = change->up;
            change_->update();
        }
        change_->setText(change->text);
    }
    change_->setVisible(change.has_value());
    sub_->setText(sub);
}

SmallCard::SmallCard(const QString& title, QWidget* parent) : CardBackground(12, false, false, std::nullopt, parent) {
    auto* col = column(3, this);
    col->setContentsMargins(12, 10, 12, 10);
    col->addWidget(new Eyebrow(title, this));
    value_ = label(QString(), 18, QFont::Bold, Theme::text, KitFont::Design::standard, this);
    value_->setMinimumScale(0.6);
    col->addWidget(value_);
    sub_ = label(QString(), 10, QFont::Normal, Theme::dim, KitFont::Design::standard, this);
    col->addWidget(sub_);
}

void SmallCard::set(const QString& value, const QString& sub) {
    value_->setText(value);
    sub_->setText(sub);
}

QWidget* columnHead(const QString& text, int width, QWidget* parent) {
    auto* l = new KitLabel(text, KitFont::tracked(9.5, QFont::DemiBold, KitFont::Design::monospaced, 0.6), Theme::dim,
                           parent);
    l->setFixedWidth(width);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
