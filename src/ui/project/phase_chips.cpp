/*
 * Draws small labels that take their size from their own text. PhaseChips keeps the totals it was
 * last given and rebuilds its whole row of Chip widgets when different ones arrive, noting each
 * chip's text in texts_ on the way. BilledTag holds one string and is resized and repainted in
 * place instead. In both labels sizeHint() and paintEvent() have to agree on font and insets,
 * because the fixed size policy makes the hint the size a layout gives them.
 */
#include "ui/project/phase_chips.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/symbols.h"
#include "ui/project/project_parts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace {

QFont chipFont() {
    return KitFont::font(11, QFont::Medium);
}

// One chip: the symbol and the text in the task's colour on a capsule of it at 13 %.
class Chip : public QWidget {
  public:
    Chip(const QString& symbol, const QString& text, Category category, QWidget* parent)
        : QWidget(parent), symbol_(symbol), text_(text), color_(color(category)) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetricsF fm(chipFont());
        // Left inset 8, symbol box, gap 5, text, right inset 8: paintEvent() places the parts by
        // the same numbers, so change both together. The width is rounded up so that a fraction of
        // a pixel does not cut the last letter.
        const double w = 8 + Symbols::boxSize(9) + 5 + fm.horizontalAdvance(text_) + 8;
        return {int(std::ceil(w)), int(std::ceil(fm.height() + 6))};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        p.fillPath(KitPaint::capsule(r), KitPaint::faded(color_, 0.13));
        const double box = Symbols::boxSize(9);
        Symbols::draw(p, QRectF(8, (r.height() - box) / 2, box, box), symbol_, 9, color_);
        p.setFont(chipFont());
        p.setPen(color_);
        p.drawText(QRectF(8 + box + 5, 0, r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

  private:
    QString symbol_;
    QString text_;
    QColor color_;
};

}  // namespace

PhaseChips::PhaseChips(const PhaseTotals& totals, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    row_ = ProjectParts::row(6, this);
    totals_.pre = -1;  // differs from every real value, so the first set builds
    setTotals(totals);
}

void PhaseChips::setTotals(const PhaseTotals& totals) {
    // Equal totals leave the chips alone, so a caller may pass the current totals on every
    // refresh.
    if (totals == totals_) return;
    totals_ = totals;
    ProjectParts::clear(row_);
    texts_.clear();
    if (auto film = totals.filmText()) {
        texts_ << QStringLiteral("Filming ") + *film;
        row_->addWidget(new Chip(QStringLiteral("video.fill"), texts_.back(), Category::filming, this));
    }
    // A value of 59 gets no chip, 60 does.
    if (totals.pre >= 60) {
        texts_ << QStringLiteral("Pre-production ") + *totals.preText();
        row_->addWidget(new Chip(QStringLiteral("doc.text.fill"), texts_.back(), Category::preprod, this));
    }
    row_->addStretch(1);
}

namespace {
QFont tagFont() {
    return KitFont::font(9.5, QFont::DemiBold);
}
}  // namespace

BilledTag::BilledTag(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Rounded in Settings › Rates and charging. Tracked time stays exact."));
}

void BilledTag::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // The width depends on the text, so the layout must ask for sizeHint() again; update() alone
    // would repaint inside the old size.
    updateGeometry();
    update();
}

QSize BilledTag::sizeHint() const {
    const QFontMetricsF fm(tagFont());
    // The text is drawn centred, so the added 10 and 2 leave 5 at each side and 1 above and below.
    return {int(std::ceil(fm.horizontalAdvance(text_) + 10)), int(std::ceil(fm.height() + 2))};
}

void BilledTag::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::continuousRect(QRectF(rect()), 4), KitPaint::faded(Theme::pause(), 0.16));
    p.setFont(tagFont());
    p.setPen(QColor(0x8D, 0xB3, 0xFF));
    p.drawText(QRectF(rect()), Qt::AlignCenter, text_);
}
