/*
 * Lays items out in lines that wrap. arrange alone decides where a line breaks: sizeHint calls it
 * with an open width, heightForWidth with a given one, and setGeometry to place the items, so the
 * height asked for and the final positions agree at the same width. The layout owns its items
 * until takeAt hands them out.
 */
#include "ui/kit/flow_row.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

FlowRow::FlowRow(double spacing, double lineSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// QLayout leaves the items to its subclass. The loop ends when takeAt returns null on the empty
// list.
FlowRow::~FlowRow() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

// x is the width used in the current line, h its height, y its top and m the widest finished line.
// Three items of 40 × 12 with W 100, spacing 10 and lineSpacing 4: two fill 90, the third would
// reach 140 and goes to (0, 16), and the result is 90 × 28.
FlowRow::Result FlowRow::arrange(const std::vector<QSizeF>& sizes, double W, double spacing,
                                 double lineSpacing) {
    Result r;
    double x = 0, h = 0, y = 0, m = 0;
    for (const QSizeF& s : sizes) {
        const double w = s.width();
        // x > 0 stands for a line already begun, so after a leading item of zero width the next
        // one gets no spacing.
        if (x > 0 && W < x + spacing + w) {
            m = std::max(m, x);
            y += h + lineSpacing;
            x = 0;
            h = 0;
        } else if (x > 0) {
            x += spacing;
        }
        r.positions.emplace_back(x, y);
        x += w;
        h = std::max(h, s.height());
    }
    // An item wider than W takes x past it, so the reported width is capped at W.
    r.size = QSizeF(std::min(W, std::max(m, x)), y + h);
    return r;
}

void FlowRow::addItem(QLayoutItem* item) { items_.append(item); }
int FlowRow::count() const { return int(items_.size()); }
QLayoutItem* FlowRow::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}
QLayoutItem* FlowRow::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

std::vector<QLayoutItem*> FlowRow::shownItems() const {
    // A hidden widget is not part of the row: it takes neither room nor spacing.
    std::vector<QLayoutItem*> out;
    for (QLayoutItem* item : items_) {
        if (!item->isEmpty()) out.push_back(item);
    }
    return out;
}

std::vector<QSizeF> FlowRow::idealSizes() const {
    std::vector<QSizeF> out;
    for (QLayoutItem* item : shownItems()) out.emplace_back(item->sizeHint());
    return out;
}

QSize FlowRow::sizeHint() const {
    const Result r = arrange(idealSizes(), std::numeric_limits<double>::infinity(), spacing_, lineSpacing_);
    const QMargins mg = contentsMargins();
    return QSize(int(std::ceil(r.size.width())) + mg.left() + mg.right(),
                 int(std::ceil(r.size.height())) + mg.top() + mg.bottom());
}

// Lines can wrap down to one item each, so the widest item sets the minimum width, and the height
// is the one needed at that width.
QSize FlowRow::minimumSize() const {
    double w = 0;
    for (const QSizeF& s : idealSizes()) w = std::max(w, s.width());
    const QMargins mg = contentsMargins();
    return QSize(int(std::ceil(w)) + mg.left() + mg.right(), heightForWidth(int(std::ceil(w)) + mg.left() + mg.right()));
}

int FlowRow::heightForWidth(int width) const {
    const QMargins mg = contentsMargins();
    const Result r = arrange(idealSizes(), width - mg.left() - mg.right(), spacing_, lineSpacing_);
    return int(std::ceil(r.size.height())) + mg.top() + mg.bottom();
}

void FlowRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const std::vector<QLayoutItem*> shown = shownItems();
    const std::vector<QSizeF> sizes = idealSizes();
    const Result r = arrange(sizes, inner.width(), spacing_, lineSpacing_);
    // One index serves all three lists, because idealSizes walks shownItems in the same order and
    // arrange returns one position per size.
    for (size_t i = 0; i < shown.size(); ++i) {
        const QPointF pos = r.positions[i];
        shown[i]->setGeometry(QRect(QPoint(inner.left() + int(std::lround(pos.x())),
                                            inner.top() + int(std::lround(pos.y()))),
                                     sizes[i].toSize()));
    }
}
