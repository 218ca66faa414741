#pragma once

// The page of one project, opened from the other pages through the model: the head card,
// the invoice card when there is money to invoice, the work calendar, the total to charge
// and the numbers, under a link back to Stats. Everything it shows comes from the model's
// record of the open project, which every refresh rebuilds; the page follows the model's
// changes on the next turn of the event loop.

#include "model/stats_types.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;
class InvoiceCard;
class KitLabel;
class PageScroll;
class PaintArea;
class ProjectHeadCard;
class ProjectNumbers;
class QVBoxLayout;
class TotalToChargeCard;
class WorkCalendarCard;

class ProjectPage : public QWidget {
    Q_OBJECT
  public:
    explicit ProjectPage(AppModel* model, QWidget* parent = nullptr);

    // Re-reads the model now (the page does this by itself after the model changes).
    void sync();

    // The shown project, none while no project page is open.
    std::optional<QString> project() const;
    QString backText() const;
    void goBack();

    ProjectHeadCard* headCard() const { return head_; }
    InvoiceCard* invoiceCard() const { return invoice_; }
    WorkCalendarCard* workCalendar() const { return calendar_; }
    TotalToChargeCard* totalCard() const { return total_; }
    ProjectNumbers* numbers() const { return numbers_; }
    PageScroll* scroller() const { return scroll_; }

  private:
    void build(const StatsProjectData& d);
    void syncInvoice(const StatsProjectData& d);

    QPointer<AppModel> model_;
    std::optional<QString> shown_;

    PaintArea* back_ = nullptr;
    KitLabel* backTitle_ = nullptr;
    PageScroll* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
    ProjectHeadCard* head_ = nullptr;
    InvoiceCard* invoice_ = nullptr;
    WorkCalendarCard* calendar_ = nullptr;
    TotalToChargeCard* total_ = nullptr;
    ProjectNumbers* numbers_ = nullptr;
};
