#pragma once

// "PROJECT COST · ALL TIME": a project's cost per phase against its quote, the extras
// (folded), the total to charge and the quote's use in money. It draws what it is given
// and hands requests about extras to its owner's actions.

#include "store/cost_model.h"
#include "store/records.h"

#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class KitLabel;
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

    // The row of a phase line and of an extra (tests: a row that stays is the same widget).
    QWidget* lineRow(const QString& lineName) const;
    QWidget* extraRow(qint64 extraID) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Row {
        QWidget* row = nullptr;
    };
    void build();
    // Reconciles the phase lines and the extras with their rows and writes every text.
    void sync();
    void fillLine(QWidget* row, const PhaseLine& line);
    void fillExtra(QWidget* row, const Extra& extra);
    const PhaseLine* line(const QString& name) const;

    ProjectCost cost_;
    std::vector<Extra> extras_;
    std::function<void()> onAddExtra_;
    std::function<void(const Extra&)> onEditExtra_;
    std::function<void(const Extra&)> onRemoveExtra_;
    bool extrasOpen_ = false;
    QVBoxLayout* column_ = nullptr;
    QVBoxLayout* lineColumn_ = nullptr;
    QVBoxLayout* extraColumn_ = nullptr;
    std::map<QString, Row> lineRows_;
    std::map<QString, PhaseLine> shownLines_;  // what each line's row was filled with
    std::map<qint64, Row> extraRows_;
    std::map<qint64, Extra> shownExtras_;
    QWidget* toggle_ = nullptr;
    KitLabel* extrasCount_ = nullptr;
    KitLabel* extrasAmount_ = nullptr;
    QWidget* totalBox_ = nullptr;
    KitLabel* total_ = nullptr;
    QWidget* quoteBox_ = nullptr;
    KitLabel* quote_ = nullptr;
    KitLabel* extrasOnTop_ = nullptr;
};

// The percentage of used over quoted money, halves away from zero, no upper cap.
qint64 quotePercent(double used, double quoted);
