/*
 * Declares the widget that edits an ExtraForm and reports Save and Cancel through two callbacks.
 * The constructor creates the child widgets and sync() refreshes them from the form, so the form
 * stays the one source of the values. The accessors return the sheet's own widgets.
 */
#pragma once

// The extra-cost sheet: the kind tiles, distance and rate (driving) or the amount, the
// description and the date, over one ExtraForm. It writes nothing itself.

#include "store/records.h"

#include <QWidget>

#include <functional>
#include <vector>

class AppDateField;
class AppSegmented;
class ExtraForm;
class KitLabel;
class SheetField;
class SheetFooter;
class SheetHeader;
class SheetRow;

class ExtraCostSheet : public QWidget {
    Q_OBJECT
  public:
    ExtraCostSheet(ExtraForm* form, std::function<void()> onSave, std::function<void()> onCancel,
                   QWidget* parent = nullptr);

    // Shows or hides the rows for the current kind and refreshes texts, the sum and the Save
    // button from the form.
    void sync();
    ExtraForm* form() const { return form_; }
    SheetHeader* header() const { return header_; }
    SheetFooter* footer() const { return footer_; }
    // One tile per kind, in the kinds' order.
    const std::vector<QWidget*>& tiles() const { return tiles_; }
    SheetRow* distanceRow() const { return distanceRow_; }
    SheetRow* rateRow() const { return rateRow_; }
    SheetRow* amountRow() const { return amountRow_; }
    SheetField* distanceField() const { return distance_; }
    SheetField* rateField() const { return rate_; }
    SheetField* amountField() const { return amount_; }
    SheetField* noteField() const { return note_; }
    AppSegmented* tripControl() const { return trip_; }
    AppDateField* dateField() const { return date_; }
    KitLabel* sumLabel() const { return sum_; }

  private:
    // Passed in by the caller and not deleted here; the bindings of the fields use the same
    // pointer.
    ExtraForm* form_;
    SheetHeader* header_ = nullptr;
    SheetFooter* footer_ = nullptr;
    // Held as plain QWidget pointers because the tile class is local to the .cpp file.
    std::vector<QWidget*> tiles_;
    SheetRow* distanceRow_ = nullptr;
    SheetRow* rateRow_ = nullptr;
    SheetRow* amountRow_ = nullptr;
    SheetField* distance_ = nullptr;
    SheetField* rate_ = nullptr;
    SheetField* amount_ = nullptr;
    SheetField* note_ = nullptr;
    AppSegmented* trip_ = nullptr;
    AppDateField* date_ = nullptr;
    // Visible for driving, where it shows the computed amount or the reason it is too high.
    KitLabel* sum_ = nullptr;
};

using ExtraSheetView = ExtraCostSheet;
