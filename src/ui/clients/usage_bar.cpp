/*
 * Shows a usage figure as text, an optional warning and a fill bar. The constructor builds the
 * widgets once; after that, data enters through setUsage(), which drops equal figures, and apply()
 * spreads the rest over the labels. The bar and the coloured parts hold no values of their own:
 * their callbacks read u_ when they run, so u_ is the one shared state.
 */
#include "ui/clients/usage_bar.h"

#include "foundation/theme.h"
#include "ui/clients/symbol_label.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"

#include <QBoxLayout>
#include <QPainter>

#include <algorithm>

void paintFillBar(QPainter& p, const QRectF& track, double fraction, const QColor& color) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::capsule(track), Theme::raised());
    // Usage can pass the allowance: on a track 200 wide, 0.25 fills 50 and 1.3 fills 200, not 260.
    const double w = track.width() * std::clamp(fraction, 0.0, 1.0);
    if (w > 0) p.fillPath(KitPaint::capsule(QRectF(track.left(), track.top(), w, track.height())), color);
}

namespace {

// Asks for its fraction and colour at each paint, so the owner must call update() on it after a
// change.
class FillBar : public QWidget {
  public:
    FillBar(int height, std::function<double()> fraction, std::function<QColor()> color)
        : fraction_(std::move(fraction)), color_(std::move(color)) {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintFillBar(p, QRectF(rect()), fraction_(), color_());
    }

  private:
    std::function<double()> fraction_;
    std::function<QColor()> color_;
};

}  // namespace

UsageBar::UsageBar(const RetainerUsage& u, bool big, QWidget* parent) : QWidget(parent), u_(u), big_(big) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    text_ = new KitLabel(QString(), KitFont::font(big ? 13 : 11, QFont::DemiBold), Theme::text);
    line->addWidget(text_);
    line->addStretch(1);
    warning_ = new QWidget;
    auto* w = new QHBoxLayout(warning_);
    w->setContentsMargins(0, 0, 0, 0);
    w->setSpacing(3);
    triangle_ =
        new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 9, [this] { return u_.color(); });
    w->addWidget(triangle_);
    warningLabel_ = new KitLabel(QString(), KitFont::font(10, QFont::Bold), [this] { return u_.color(); });
    w->addWidget(warningLabel_);
    line->addWidget(warning_);
    col->addLayout(line);
    bar_ = new FillBar(
        big ? 6 : 4, [this] { return filled(); }, [this] { return u_.color(); });
    col->addWidget(bar_);
    // Called directly because u_ already equals u here: setUsage() would return at once and leave
    // the labels empty.
    apply(u);
}

// The figures come again with every rebuild: the same ones repaint nothing.
void UsageBar::setUsage(const RetainerUsage& u) {
    if (u == u_) return;
    apply(u);
}

void UsageBar::apply(const RetainerUsage& u) {
    // Stored first, since the colour and fraction callbacks read u_.
    u_ = u;
    text_->setText(u.text());
    const auto warning = u.warning();
    warning_->setVisible(warning.has_value());
    warningLabel_->setText(warning.value_or(QString()));
    triangle_->setVisible(u.isOver());
    update();
    bar_->update();
}

double UsageBar::filled() const {
    return std::clamp(u_.fraction(), 0.0, 1.0);
}

QString UsageBar::warningText() const {
    // isHidden() tells whether the warning itself was switched off; isVisible() would also be
    // false while the window is not on screen.
    return warning_->isHidden() ? QString() : warningLabel_->text();
}

bool UsageBar::showsTriangle() const {
    return !warning_->isHidden() && !triangle_->isHidden();
}
