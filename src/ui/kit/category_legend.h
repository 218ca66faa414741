#pragma once

#include "foundation/category.h"

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class FlowRow;
class KitLabel;

// A wrapping legend of task colours: an optional lead text, then for each item in the given
// order a colour dot, the task's name and its time. Updating the seconds of the same tasks
// changes the texts in place.
class CategoryLegend : public QWidget {
    Q_OBJECT
public:
    using Item = std::pair<Category, double>;

    explicit CategoryLegend(std::vector<Item> items, std::optional<QString> lead = std::nullopt,
                            double size = 10, QWidget* parent = nullptr);

    void setItems(std::vector<Item> items);
    void setLead(std::optional<QString> lead);

    // The number of views in the row (the lead counts as one).
    int viewCount() const;
    // The time text of item i.
    QString timeText(int i) const;

    bool hasHeightForWidth() const override { return true; }

private:
    void rebuild();

    std::vector<Item> items_;
    std::optional<QString> lead_;
    double size_;
    FlowRow* flow_ = nullptr;
    KitLabel* leadLabel_ = nullptr;
    std::vector<QWidget*> views_;
    std::vector<KitLabel*> times_;
};
