/*
 * Draws a small tile of figures over a background that is kept as a picture. The icon square and
 * the bar read the card's own state whenever they paint, so setFraction() and setColor() store the
 * new state and ask the affected children to repaint. draw() serves both the ShadowLayer callback
 * and paintEvent(), and renders the picture again only when the size, a colour or the pixel ratio
 * differs from the stored Look.
 */
#include "ui/kit/stat_card.h"

#include "foundation/category.h"
#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/shadow_layer.h"
#include "ui/kit/symbols.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

const QColor kAmber = colorFromHex(0xE3B341);

// Points at the card's icon_ and color_ rather than copying them, so a changed colour needs only
// an update() here.
class IconSquare : public QWidget {
public:
    IconSquare(const QString* icon, const QColor* color, QWidget* parent)
        : QWidget(parent), icon_(icon), color_(color) {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(KitPaint::continuousRect(QRectF(rect()), 7), KitPaint::faded(*color_, 0.18));
        Symbols::draw(p, QRectF(rect()), *icon_, 11, *color_, true);
    }

private:
    const QString* icon_;
    const QColor* color_;
};

class Bar : public QWidget {
public:
    Bar(StatCard* card, const QColor* color, QWidget* parent) : QWidget(parent), card_(card), color_(color) {
        setFixedHeight(4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!card_->barShown()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        p.fillPath(KitPaint::capsule(r), Theme::raised());
        // The tile's side margins of 13 leave 134 of its 160 points, so a fraction of 0.5 fills
        // 67. At zero only the track is drawn.
        const double w = r.width() * card_->barFill();
        if (w > 0) p.fillPath(KitPaint::capsule(QRectF(r.left(), r.top(), w, r.height())), *color_);
    }

private:
    StatCard* card_;
    const QColor* color_;
};

class ChipRow : public QWidget {
public:
    explicit ChipRow(QWidget* parent) : QWidget(parent) {
        setFixedHeight(16);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    std::optional<QString> text;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!text) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont f = KitFont::font(9.5, QFont::DemiBold);
        const QFontMetricsF fm(f);
        // The chip is its text plus 6 on each side, capped at the row's width; a longer text is
        // elided to the 122 points left of 134.
        const double w = std::min(double(width()), fm.horizontalAdvance(*text) + 12);
        const double h = fm.height() + 2;
        const QRectF r(0, (height() - h) / 2, w, h);
        p.fillPath(KitPaint::continuousRect(r, 4), StatCard::chipFill());
        p.setFont(f);
        p.setPen(StatCard::chipText());
        p.drawText(r.adjusted(6, 1, -6, -1), Qt::AlignCenter, fm.elidedText(*text, Qt::ElideRight, r.width() - 12));
    }
};

}  // namespace

QColor StatCard::chipFill() { return KitPaint::faded(kAmber, 0.16); }

QColor StatCard::chipText() { return KitPaint::readableOn(kAmber, chipFill()); }

StatCard::StatCard(const QString& icon, const QString& label, const QString& value,
                   const QString& note, QColor color, bool mono, bool valueColored,
                   std::optional<double> fraction, std::optional<QString> chip, QWidget* parent)
    : QWidget(parent), icon_(icon), color_(color), valueColored_(valueColored),
      fraction_(fraction), chip_(chip) {
    setFixedWidth(int(tileWidth));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(13, 12, 13, 12);
    stack->setSpacing(6);

    auto* header = new QHBoxLayout();
    header->setSpacing(7);
    iconBox_ = new IconSquare(&icon_, &color_, this);
    caption_ = new KitLabel(label.toUpper(), KitFont::tracked(9.5, QFont::DemiBold, KitFont::Design::monospaced, 1.0),
                            &Theme::muted, this);
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    header->addWidget(iconBox_);
    header->addWidget(caption_, 1);
    stack->addLayout(header);

    value_ = new KitLabel(value, KitFont::font(24, QFont::Bold, mono ? KitFont::Design::monospaced : KitFont::Design::standard),
                          &Theme::text, this);
    value_->setMinimumScale(0.6);
    value_->setTabular(true);
    value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The callback reads color_ when it is called, so it follows later setColor() calls; capturing
    // the colour itself would freeze the first one.
    if (valueColored_) value_->setColor([this] { return color_; });
    stack->addWidget(value_);

    note_ = new KitLabel(note, KitFont::font(10.5), &Theme::muted, this);
    note_->setMinimumScale(0.8);
    note_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    stack->addWidget(note_);

    bar_ = new Bar(this, &color_, this);
    stack->addWidget(bar_);
    auto* chipRow = new ChipRow(this);
    chipRow->text = chip_;
    chipRow_ = chipRow;
    stack->addWidget(chipRow_);

    // The 7 and the 3 repeat the values drawBackground() gives to Shadow::paint. They must change
    // together, because draw() sizes the picture from this layer's margin and would cut off a
    // larger shadow.
    layer_ = new ShadowLayer(this, Shadow::reach(7) + 3 + 1, [this](QPainter& p) { draw(p); });
}

void StatCard::setValue(const QString& value) { value_->setText(value); }
void StatCard::setNote(const QString& note) { note_->setText(note); }

void StatCard::setFraction(std::optional<double> fraction) {
    if (fraction == fraction_) return;
    fraction_ = fraction;
    bar_->update();
}

void StatCard::setChip(std::optional<QString> chip) {
    if (chip == chip_) return;
    chip_ = chip;
    static_cast<ChipRow*>(chipRow_)->text = chip;
    chipRow_->update();
}

void StatCard::setColor(QColor color) {
    if (color == color_) return;
    color_ = color;
    update();
    iconBox_->update();
    bar_->update();
    value_->update();
    layer_->refresh();
}

double StatCard::clampFraction(std::optional<double> fraction) {
    if (!fraction || !std::isfinite(*fraction) || *fraction < 0) return 0.0;
    return std::min(*fraction, 1.0);
}

double StatCard::barFill() const { return clampFraction(fraction_); }

void StatCard::draw(QPainter& p) {
    const int m = int(std::ceil(layer_->margin()));
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const Look look{size(), color_.rgba(), Theme::panel().rgba(), Theme::shadow().rgba(), ratio};
    if (background_.isNull() || !(look == look_)) {
        look_ = look;
        // The picture adds the margin on all sides and is sized in device pixels: a 160 by 100
        // tile with a margin of 12 at ratio 2 gives 368 by 248.
        QPixmap pm((QSizeF(size() + QSize(2 * m, 2 * m)) * ratio).toSize());
        pm.setDevicePixelRatio(ratio);
        pm.fill(Qt::transparent);
        QPainter c(&pm);
        c.translate(m, m);
        drawBackground(c);
        // The painter has to release the pixmap before it is moved into background_.
        c.end();
        background_ = std::move(pm);
        ++renders_;
    }
    p.drawPixmap(QPointF(-m, -m), background_);
}

void StatCard::drawBackground(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    Shadow::paint(p, r, 14, 7, QPointF(0, 3), Theme::shadow());
    const QPainterPath shape = KitPaint::continuousRect(r, 14);
    p.fillPath(shape, Theme::panel());
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, KitPaint::faded(color_, 0.20));
    g.setColorAt(1, KitPaint::faded(color_, 0.05));
    p.fillPath(shape, g);
    // Insetting by half the line's width keeps the whole border inside the tile, between 0 and 1
    // point from its edge.
    KitPaint::strokeCentred(p, r.adjusted(0.5, 0.5, -0.5, -0.5), 14, KitPaint::faded(color_, 0.30), 1.0);
}

void StatCard::paintEvent(QPaintEvent*) {
    // An active layer draws the tile through its callback, so painting here too would lay the
    // background down twice. Otherwise the widget paints it, with the shadow clipped to its own
    // bounds.
    if (layer_->active()) return;
    QPainter p(this);
    draw(p);
}
