#pragma once

// What the project is worth to invoice: the total to charge, its time and extras, and
// the quote's use when there is a quote. Figures come from the project's cost model.

#include "model/stats_types.h"

#include <QWidget>

class KitLabel;
class PaintArea;
class QVBoxLayout;

class TotalToChargeCard : public QWidget {
    Q_OBJECT
  public:
    explicit TotalToChargeCard(const StatsProjectData& d, QWidget* parent = nullptr);

    void setData(const StatsProjectData& d);

    QString totalText() const;
    QString timeText() const;
    // Empty without extras.
    QString extrasLabel() const;
    QString extrasText() const;
    // Empty without a quote.
    QString quoteLeft() const;
    QString quoteRight() const;
    double barFraction() const;

  private:
    // What decides which rows the card has; the figures in them are set in place.
    struct Shape {
        bool extras = false;
        bool quote = false;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;
    void build();
    void fill();
    ProjectCost cost_;
    bool built_ = false;
    Shape shape_;
    QVBoxLayout* column_ = nullptr;
    KitLabel* total_ = nullptr;
    KitLabel* time_ = nullptr;
    KitLabel* extrasName_ = nullptr;
    KitLabel* extras_ = nullptr;
    PaintArea* bar_ = nullptr;
    KitLabel* quoteLeft_ = nullptr;
    KitLabel* quoteRight_ = nullptr;
    bool over_ = false;
};
