/*
 * Lays out, draws and handles clicks on a row of equal segments. The selected one is not stored
 * here: painting and isOn() compare each item's value with the binding, so a value that no item
 * has leaves every segment off. segmentRect() is the one source of geometry, used for both drawing
 * and hit testing.
 */
#include "ui/kit/app_segmented.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/shadow_layer.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kPad = 2, kGap = 2;
QFont segFont(bool on) { return KitFont::font(12.5, on ? QFont::DemiBold : QFont::Medium); }
}  // namespace

AppSegmented::AppSegmented(std::vector<Item> items, Binding<QVariant> selection,
                           std::optional<double> width, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), selection_(std::move(selection)) {
    if (width) {
        setFixedWidth(int(std::lround(*width)));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    setFixedHeight(30);
}

bool AppSegmented::isOn(int i) const {
    if (i < 0 || i >= int(items_.size())) return false;
    return items_[size_t(i)].first == selection_.value();
}

// Three segments in a width of 206 leave 206 - 4 - 4 = 198, so each is 66 wide and they start at
// 2, 70 and 138.
QRectF AppSegmented::segmentRect(int i) const {
    const int n = int(items_.size());
    if (n == 0) return {};
    const double inner = width() - 2 * kPad - kGap * (n - 1);
    const double w = inner / n;
    return QRectF(kPad + i * (w + kGap), kPad, w, height() - 2 * kPad);
}

void AppSegmented::select(int i) {
    if (i < 0 || i >= int(items_.size())) return;
    selection_.write(items_[size_t(i)].first);
    update();
}

// Each segment gets the width of the widest title, measured in the heavier font of the selected
// state so that selecting it does not cut it.
QSize AppSegmented::sizeHint() const {
    double w = 0;
    const QFontMetricsF fm(segFont(true));
    for (const auto& it : items_) w = std::max(w, fm.horizontalAdvance(it.second) + 20);
    const int n = int(items_.size());
    return QSize(int(std::ceil(w * n + kGap * std::max(0, n - 1) + 2 * kPad)), 30);
}

QSize AppSegmented::minimumSizeHint() const { return QSize(int(items_.size()) * 20, 30); }

// Hit areas reach half a gap sideways and the full padding up and down, so a click between two
// segments still lands on one; on a shared edge the left one wins.
int AppSegmented::segmentAt(const QPointF& pos) const {
    for (int i = 0; i < int(items_.size()); ++i) {
        if (segmentRect(i).adjusted(-kGap / 2, -kPad, kGap / 2, kPad).contains(pos)) return i;
    }
    return -1;
}

void AppSegmented::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? segmentAt(event->position()) : -1;
}

void AppSegmented::mouseReleaseEvent(QMouseEvent* event) {
    const int i = segmentAt(event->position());
    // Press and release must fall on the same segment; dragging off it cancels the click.
    if (event->button() == Qt::LeftButton && i >= 0 && i == pressed_) select(i);
    pressed_ = -1;
}

void AppSegmented::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::continuousRect(QRectF(rect()), 9), Theme::well());
    // Read once, so that all segments are compared with the same value.
    const QVariant sel = selection_.value();
    for (int i = 0; i < int(items_.size()); ++i) {
        const QRectF r = segmentRect(i);
        const bool on = items_[size_t(i)].first == sel;
        if (on) {
            // The shadow goes first, so the raised surface covers its inner part.
            Shadow::paint(p, r, 7, 2, QPointF(0, 1), Theme::shadow());
            p.fillPath(KitPaint::continuousRect(r, 7), Theme::raised());
        }
        const QFont f = segFont(on);
        p.setFont(f);
        p.setPen(on ? Theme::text() : Theme::muted());
        const QString shown = QFontMetricsF(f).elidedText(items_[size_t(i)].second, Qt::ElideRight, r.width() - 8);
        p.drawText(r, Qt::AlignCenter, shown);
    }
}
