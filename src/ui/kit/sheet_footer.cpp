/*
 * Puts a cancel and a primary button in the bottom row of a sheet and brings clicks and keys
 * together in two methods. A primary click, Return and Enter all reach triggerPrimary, which drops
 * them while the button is disabled; a cancel click and Escape reach triggerCancel. Both buttons
 * paint themselves from hoverProgress, so their colours and shadows change in step. The callbacks
 * passed to the constructor do the actual work, and an empty one is ignored.
 */
#include "ui/kit/sheet_footer.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/pointer_cursor.h"
#include "ui/kit/shadow_layer.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QShortcut>

#include <cmath>

namespace {
QFont cancelFont() { return KitFont::font(13, QFont::Medium); }
QFont primaryFont() { return KitFont::font(14, QFont::Bold); }
}  // namespace

// The reach is taken for blur 9, the same blur drawButton paints its shadow with; change the two
// together.
SheetCancelButton::SheetCancelButton(const QString& title, QWidget* parent)
    : PressStyle(150, Shadow::reach(9) + 1, parent), title_(title) {
    setFixedHeight(38);
    pointer(this, true);
}

void SheetCancelButton::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    // The width hint depends on the title, so the layout has to ask for it again.
    updateGeometry();
    refresh();
}

// The 32 is the 16 that drawButton insets on each side. Rounding up keeps the text whole: an
// advance of 41.3 gives 73.3, so 74 wide.
QSize SheetCancelButton::sizeHint() const {
    return QSize(int(std::ceil(QFontMetricsF(cancelFont()).horizontalAdvance(title_) + 32)), 38);
}

QColor SheetCancelButton::textColor() const {
    return KitPaint::mix(Theme::muted(), Theme::text(), hoverProgress());
}

void SheetCancelButton::drawButton(QPainter& p, const QRectF& frame) {
    const double t = hoverProgress();
    // At rest only the text is drawn; shadow, fill and edge fade in together with the hover.
    if (t > 0) {
        Shadow::paint(p, frame, 10, 9, QPointF(0, 0), KitPaint::faded(Theme::glow(), t));
        p.fillPath(KitPaint::continuousRect(frame, 10), KitPaint::faded(Theme::chipHover(), t));
        KitPaint::strokeCentred(p, frame, 10, KitPaint::faded(Theme::borderHover(), t), 1.0);
    }
    p.setFont(cancelFont());
    p.setPen(textColor());
    p.drawText(frame.adjusted(16, 0, -16, 0), Qt::AlignCenter, title_);
}

// 13 is the largest blur drawButton reaches (8 + 5 at full hover) and 3 is the downward offset of
// its shadow, so these numbers must follow any change there.
SheetPrimaryButton::SheetPrimaryButton(const QString& title, QWidget* parent)
    : PressStyle(150, Shadow::reach(13) + 3 + 2, parent), title_(title) {
    setFixedHeight(38);
    pointer(this, true);
}

void SheetPrimaryButton::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    updateGeometry();
    refresh();
}

QSize SheetPrimaryButton::sizeHint() const {
    return QSize(int(std::ceil(QFontMetricsF(primaryFont()).horizontalAdvance(title_) + 40)), 38);
}

double SheetPrimaryButton::drawOpacity() const { return isEnabled() ? 1.0 : 0.4; }

// Runs from 0.35 at rest to 0.55 at full hover, 0.45 halfway. Zero while disabled makes drawButton
// skip the shadow altogether.
double SheetPrimaryButton::shadowOpacity() const {
    if (!isEnabled()) return 0.0;
    return 0.35 + 0.2 * hoverProgress();
}

double SheetPrimaryButton::lift() const { return isEnabled() ? hoverProgress() : 0.0; }

void SheetPrimaryButton::changeEvent(QEvent* event) {
    // Qt also sends this event when a parent is enabled or disabled, so the pointer cursor follows
    // the effective state and not just direct setEnabled calls.
    if (event->type() == QEvent::EnabledChange) {
        if (PointerCursor* pc = PointerCursor::of(this)) pc->setActive(isEnabled());
    }
    PressStyle::changeEvent(event);
}

void SheetPrimaryButton::drawButton(QPainter& p, const QRectF& frame) {
    // A button disabled under the mouse may still have hover progress; counting it as 0 gives the
    // resting colours at once.
    const double t = isEnabled() ? hoverProgress() : 0.0;
    p.setOpacity(drawOpacity());
    // Up to 1 px upward at full hover. Only the drawing moves; the widget's geometry stays put.
    const QRectF r = frame.translated(0, -lift());
    const double blur = 8.0 + 5.0 * t;
    if (shadowOpacity() > 0) {
        // The last argument is true only part way through the hover, not at either end.
        Shadow::paint(p, r, 10, blur, QPointF(0, 3), KitPaint::faded(Theme::pause(), shadowOpacity()), t != 0 && t != 1);
    }
    QColor top, bottom;
    const QColor restTop = QColor::fromRgbF(0.36f, 0.56f, 1.0f);
    const QColor hoverTop = QColor::fromRgbF(0.44f, 0.63f, 1.0f);
    const QColor hoverBottom = QColor::fromRgbF(0.30f, 0.52f, 1.0f);
    top = KitPaint::mix(restTop, hoverTop, t);
    bottom = KitPaint::mix(Theme::pause(), hoverBottom, t);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillPath(KitPaint::continuousRect(r, 10), g);
    p.setFont(primaryFont());
    p.setPen(Qt::white);
    p.drawText(r.adjusted(20, 0, -20, 0), Qt::AlignCenter, title_);
}

SheetFooter::SheetFooter(const QString& cancelTitle, const QString& primaryTitle, bool enabled,
                         QWidget* leading, bool escapeCancels, bool leadingFirst,
                         std::function<void()> onCancel, std::function<void()> onPrimary,
                         QWidget* parent)
    : QWidget(parent),
      enabled_(enabled),
      escapeCancels_(escapeCancels),
      leading_(leading),
      onCancel_(std::move(onCancel)),
      onPrimary_(std::move(onPrimary)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(12);
    cancel_ = new SheetCancelButton(cancelTitle, this);
    primary_ = new SheetPrimaryButton(primaryTitle, this);
    primary_->setEnabled(enabled_);
    // Prefers 8 px, grows to push the primary button to the right end and can shrink to nothing.
    // Each branch below adds it exactly once, which hands it to the row.
    auto* space = new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Without a leading view leadingFirst has no effect, and Cancel stands at the left.
    if (leading_ && leadingFirst) {
        row->addWidget(leading_, 0, Qt::AlignVCenter);
        row->addItem(space);
        row->addWidget(cancel_, 0, Qt::AlignVCenter);
    } else {
        row->addWidget(cancel_, 0, Qt::AlignVCenter);
        if (leading_) row->addWidget(leading_, 0, Qt::AlignVCenter);
        row->addItem(space);
    }
    row->addWidget(primary_, 0, Qt::AlignVCenter);
    connect(cancel_, &QAbstractButton::clicked, this, [this] { triggerCancel(); });
    connect(primary_, &QAbstractButton::clicked, this, [this] { triggerPrimary(); });

    // Qt treats Return and the keypad's Enter as different keys, so each gets a shortcut. The
    // window context lets them work wherever the focus is in the sheet's window.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* sc = new QShortcut(QKeySequence(key), this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, [this] { triggerPrimary(); });
    }
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape_->setContext(Qt::WindowShortcut);
    // A disabled shortcut does not claim the key, so Escape can still reach other handlers.
    escape_->setEnabled(escapeCancels_);
    connect(escape_, &QShortcut::activated, this, [this] {
        if (escapeCancels_) triggerCancel();
    });
}

SheetFooter::SheetFooter(const QString& primaryTitle, std::function<void()> onCancel,
                         std::function<void()> onPrimary, QWidget* parent)
    : SheetFooter(QStringLiteral("Cancel"), primaryTitle, true, nullptr, true, false,
                  std::move(onCancel), std::move(onPrimary), parent) {}

void SheetFooter::setPrimaryEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    primary_->setEnabled(enabled);
}

void SheetFooter::setPrimaryTitle(const QString& title) { primary_->setTitle(title); }

void SheetFooter::setCancelTitle(const QString& title) { cancel_->setTitle(title); }

void SheetFooter::setEscapeCancels(bool on) {
    escapeCancels_ = on;
    escape_->setEnabled(on);
}

void SheetFooter::triggerPrimary() {
    // Both tests count: disabling the whole footer disables the button but leaves enabled_ true.
    if (!enabled_ || !primary_->isEnabled()) return;
    if (onPrimary_) onPrimary_();
}

void SheetFooter::triggerCancel() {
    if (onCancel_) onCancel_();
}

void SheetFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRectF(0, 0, width(), 1), Theme::line());
}
