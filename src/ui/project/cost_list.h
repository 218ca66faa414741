#pragma once

// "PROJECT COST · ALL TIME": a project's cost per phase against its quote, the extras
// (folded), the total to charge and the quote's use in money. It draws what it is given
// and hands requests about extras to its owner's actions.

#include "store/cost_model.h"
#include "store/records.h"

#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

class CostList : public QWidget {
    Q_OBJECT
  public:
    CostList(const ProjectCost& cost, const std::vector<Extra>& extras, std::function<void()> onAddExtra = {},
             std::function<void(const Extra&)> onEditExtra = {},
             std::function<void(const Extra&)> onRemoveExtra = {}, QWidget* parent = nullptr);

    void setData(const ProjectCost& cost, const std::vector<Extra>& extras);
    bool extrasOpen() const { return extrasOpen_; }
    void toggleExtras();

    // What is shown (tests): a line's amount text, the total's text, the quote row's text.
    QString amountText(const PhaseLine& line) const;
    QString quoteText() const;
    bool showsTotal() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void build();

    ProjectCost cost_;
    std::vector<Extra> extras_;
    std::function<void()> onAddExtra_;
    std::function<void(const Extra&)> onEditExtra_;
    std::function<void(const Extra&)> onRemoveExtra_;
    bool extrasOpen_ = false;
    QVBoxLayout* column_ = nullptr;
};

// The percentage of used over quoted money, halves away from zero, no upper cap.
qint64 quotePercent(double used, double quoted);
