/*
 * Supplies the small widgets and shorthands from which the mini timer, the tabs, the notes window
 * and the project card are put together. SymbolView takes its colour as a function and calls it
 * while painting, so a changed colour needs a repaint and no setter. The helpers that show, hide
 * or set a tip compare with the present state first, which lets the views' sync code call them on
 * each refresh without needless relayouts.
 */
#include "ui/main/main_widgets.h"

#include "ui/kit/kit_layout.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/symbols.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

SymbolView::SymbolView(const QString& name, double pointSize, std::function<QColor()> color,
                       QWidget* parent)
    : QWidget(parent), name_(name), size_(pointSize), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setName(const QString& name) {
    if (name_ == name) return;
    name_ = name;
    update();
}

void SymbolView::setColor(std::function<QColor()> color) {
    color_ = std::move(color);
    update();
}

QSize SymbolView::sizeHint() const {
    // Rounds up so that a fractional box, say 10.2, gets 11 pixels and the symbol is not cut.
    const int side = static_cast<int>(std::ceil(Symbols::boxSize(size_)));
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An empty colour function falls back to grey; calling an empty std::function would throw.
    Symbols::draw(p, QRectF(rect()), name_, size_, color_ ? color_() : QColor(Qt::gray));
}

TaskChip::TaskChip(const QString& icon, Category cat, const QString& text, QWidget* parent)
    : QWidget(parent), cat_(cat) {
    auto* row = hbox(this, 3, {6, 2, 6, 2});
    const QColor c = color(cat);
    row->addWidget(new SymbolView(icon, 8, [c] { return c; }));
    text_ = label(text, 10, QFont::Medium, [c] { return c; });
    row->addWidget(text_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TaskChip::setText(const QString& text) { text_->setText(text); }
QString TaskChip::text() const { return text_->text(); }

void TaskChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::capsule(QRectF(rect())), KitPaint::faded(color(cat_), 0.13));
}

QHBoxLayout* hbox(QWidget* owner, int spacing, QMargins margins) {
    return KitLayout::hbox(spacing, owner, margins);
}

QVBoxLayout* vbox(QWidget* owner, int spacing, QMargins margins) {
    return KitLayout::vbox(spacing, owner, margins);
}

KitLabel* label(const QString& text, double size, QFont::Weight weight,
                std::function<QColor()> color, bool mono) {
    auto* l = new KitLabel(text,
                           KitFont::font(size, weight,
                                         mono ? KitFont::Design::monospaced : KitFont::Design::standard),
                           std::move(color));
    if (mono) l->setTabular(true);
    return l;
}

void showIf(QWidget* widget, bool on) {
    // isHidden() reflects the widget's own flag, so a child of a window that is not on screen yet
    // still compares correctly, where isVisible() would say false. The two being equal means
    // hidden but wanted, or shown but unwanted.
    if (widget && widget->isHidden() == on) widget->setVisible(on);
}

void retire(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    // Leaving the layout now keeps its indexes right for a replacement inserted by position before
    // the deferred deletion runs.
    if (QWidget* parent = widget->parentWidget())
        if (QLayout* layout = parent->layout()) layout->removeWidget(widget);
    widget->deleteLater();
}

void setTip(QWidget* widget, const QString& tip) {
    if (widget && widget->toolTip() != tip) widget->setToolTip(tip);
}
