/*
 * Builds the legend as child widgets in a FlowRow and keeps pointers to the time labels, so that a
 * change of seconds alone only rewrites texts. setItems chooses between that short path and
 * rebuild, which empties the row and fills it again from lead_ and items_. times_ runs parallel to
 * items_, and both the short path and timeText index it on that basis.
 */
#include "ui/kit/category_legend.h"

#include "foundation/durations.h"
#include "foundation/theme.h"
#include "ui/kit/color_dot.h"
#include "ui/kit/flow_row.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"

#include <QBoxLayout>

CategoryLegend::CategoryLegend(std::vector<Item> items, std::optional<QString> lead, double size,
                               QWidget* parent)
    : QWidget(parent), items_(std::move(items)), lead_(std::move(lead)), size_(size) {
    flow_ = new FlowRow(16, 4, this);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height depends on how many lines the row wraps to, so a parent layout has to ask for it
    // by width.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    rebuild();
}

int CategoryLegend::viewCount() const { return flow_->count(); }

QString CategoryLegend::timeText(int i) const {
    return i >= 0 && i < int(times_.size()) ? times_[size_t(i)]->text() : QString();
}

void CategoryLegend::setItems(std::vector<Item> items) {
    // Labels are matched by index, so the same tasks in another order count as different and lead
    // to a rebuild.
    bool sameTasks = items.size() == items_.size();
    for (size_t i = 0; sameTasks && i < items.size(); ++i) sameTasks = items[i].first == items_[i].first;
    items_ = std::move(items);
    if (sameTasks) {
        for (size_t i = 0; i < items_.size(); ++i) times_[i]->setText(fmtHM(items_[i].second));
        return;
    }
    rebuild();
}

void CategoryLegend::setLead(std::optional<QString> lead) {
    if (lead == lead_) return;
    lead_ = std::move(lead);
    rebuild();
}

void CategoryLegend::rebuild() {
    while (QLayoutItem* item = flow_->takeAt(0)) {
        // Deleting a layout item leaves its widget alive, so the widget needs its own deletion;
        // deleteLater puts that off until control returns to the event loop.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    views_.clear();
    times_.clear();
    leadLabel_ = nullptr;
    if (lead_) {
        leadLabel_ = new KitLabel(*lead_, KitFont::font(size_ + 1, QFont::DemiBold), &Theme::text, this);
        leadLabel_->setElide(Qt::ElideNone);
        flow_->addWidget(leadLabel_);
    }
    for (const auto& [cat, secs] : items_) {
        auto* item = new QWidget(this);
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        row->addWidget(new ColorDot(color(cat), 5, item), 0, Qt::AlignVCenter);
        auto* name = new KitLabel(rawValue(cat), KitFont::font(size_), &Theme::dim, item);
        name->setElide(Qt::ElideNone);
        row->addWidget(name, 0, Qt::AlignVCenter);
        auto* time = new KitLabel(fmtHM(secs), KitFont::font(size_, QFont::Normal, KitFont::Design::monospaced),
                                  &Theme::muted, item);
        time->setElide(Qt::ElideNone);
        row->addWidget(time, 0, Qt::AlignVCenter);
        flow_->addWidget(item);
        views_.push_back(item);
        times_.push_back(time);
    }
    updateGeometry();
}
