/*
 * Lays a ManualTimeForm out as one widget and hands its controls out through const accessors. The
 * values live in the form; the widget holds a pointer to it and pointers to the controls that show
 * it. Building is split over buildSingle, buildFilming and buildBillingRows, and bringing the
 * controls up to date over sync() and three private parts for projects, days and billing. The
 * fittingSizeChanged signal tells the holder of the sheet that its size should be looked at again.
 */
#pragma once

// The add-time sheet: the task, project and client filter, the single span or the filming
// days, the billing card and the note, over one ManualTimeForm. It writes nothing itself.

#include "ui/sheets/sheet_parts.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <map>

// The classes used below are held as pointers, so naming them is enough here. Code that calls into
// one of them through an accessor needs that class's own header. SheetParts::DayRow is held by
// value in a map, which needs the full type and so the include of sheet_parts.h.
class AppDateField;
class AppSegmented;
class IconButton;
class KitLabel;
class ManualTimeForm;
class QComboBox;
class QScrollArea;
class QVBoxLayout;
class SheetCard;
class SheetChip;
class SheetField;
class SheetFooter;
class SheetHeader;
class SheetPicker;
class SheetRow;
class SheetSwitch;
class SheetTextButton;
class SheetTimeField;
class WrapText;

class AddTimeSheet : public QWidget {
    Q_OBJECT
  public:
    // Leaving out onNewProject gives an empty std::function, and calling an empty one throws, so
    // onNewProject_ has to be tested before it is called. onSave and onCancel have no member here,
    // so the constructor has to pass them on while it runs.
    AddTimeSheet(ManualTimeForm* form, std::function<void()> onSave, std::function<void()> onCancel,
                 std::function<void()> onNewProject = {}, QWidget* parent = nullptr);

    using DayRowView = SheetParts::DayRow;

    void sync();
    ManualTimeForm* form() const { return form_; }
    SheetHeader* header() const { return header_; }
    SheetFooter* footer() const { return footer_; }
    AppSegmented* tasks() const { return tasks_; }
    SheetField* findField() const { return find_; }
    QComboBox* projectPicker() const { return project_; }
    KitLabel* newMark() const { return newMark_; }
    SheetPicker* clientPicker() const { return client_; }
    QWidget* singleDate() const { return single_; }
    QWidget* filmingDays() const { return filming_; }
    SheetField* durationField() const { return duration_; }
    AppDateField* dateField() const { return date_; }
    WrapText* explanationText() const { return explanation_; }
    SheetTimeField* startField() const { return start_; }
    SheetTimeField* endField() const { return end_; }
    KitLabel* durationText() const { return durationText_; }
    SheetTextButton* addDaysButton() const { return addDays_; }
    AppDateField* pickDayField() const { return pickDay_; }
    AppDateField* pickToField() const { return pickTo_; }
    // The map runs in the order of the ids, which says nothing about dates, so don't read the
    // order of the days from it. It is returned by reference: a caller sees rows come and go, and
    // may not keep it longer than the sheet.
    const std::map<QUuid, DayRowView>& dayRows() const { return rows_; }
    KitLabel* totalText() const { return total_; }
    SheetCard* coveredCard() const { return covered_; }
    SheetCard* scopeCard() const { return scope_; }
    SheetCard* billingCard() const { return billing_; }
    KitLabel* adminBilling() const { return adminBilling_; }
    AppSegmented* units() const { return units_; }
    SheetField* rateField() const { return rateField_; }
    QWidget* lockedRate() const { return lockedRate_; }
    SheetChip* fromProjectChip() const { return fromProject_; }
    WrapText* sameHoursHint() const { return sameHint_; }
    SheetTextButton* changeRate() const { return change_; }
    SheetField* noteField() const { return note_; }

  signals:
    void fittingSizeChanged();

  private:
    QWidget* buildSingle();
    QWidget* buildFilming();
    QWidget* buildBillingRows();
    void syncProjects();
    void syncDays();
    void syncBilling();
    DayRowView makeDayRow(const QUuid& id);

    // Has no default, so the constructor must set it. The controls below start as null and exist
    // only once they are built; a sync before that would find null pointers.
    ManualTimeForm* form_;
    std::function<void()> onNewProject_;
    SheetHeader* header_ = nullptr;
    SheetFooter* footer_ = nullptr;
    AppSegmented* tasks_ = nullptr;
    SheetField* find_ = nullptr;
    QComboBox* project_ = nullptr;
    QStringList shownProjects_;
    bool shownChoose_ = false;
    KitLabel* newMark_ = nullptr;
    SheetPicker* client_ = nullptr;
    QWidget* single_ = nullptr;
    QWidget* filming_ = nullptr;
    SheetField* duration_ = nullptr;
    AppDateField* date_ = nullptr;
    SheetTimeField* start_ = nullptr;
    SheetTimeField* end_ = nullptr;
    KitLabel* durationText_ = nullptr;
    WrapText* explanation_ = nullptr;
    AppDateField* pickDay_ = nullptr;
    AppDateField* pickTo_ = nullptr;
    SheetTextButton* addDays_ = nullptr;
    QVBoxLayout* dayColumn_ = nullptr;
    std::map<QUuid, DayRowView> rows_;
    SheetTimeField* sameFrom_ = nullptr;
    SheetTimeField* sameTo_ = nullptr;
    KitLabel* total_ = nullptr;
    SheetCard* covered_ = nullptr;
    KitLabel* coveredTitle_ = nullptr;
    SheetSwitch* coveredSwitch_ = nullptr;
    SheetCard* scope_ = nullptr;
    SheetSwitch* scopeSwitch_ = nullptr;
    SheetCard* billing_ = nullptr;
    KitLabel* adminBilling_ = nullptr;
    QWidget* billingRows_ = nullptr;
    SheetCard* rowsHost_ = nullptr;
    SheetRow* billedRow_ = nullptr;
    AppSegmented* units_ = nullptr;
    KitLabel* setByProject_ = nullptr;
    SheetField* rateField_ = nullptr;
    QWidget* lockedRate_ = nullptr;
    SheetChip* fromProject_ = nullptr;
    WrapText* sameHint_ = nullptr;
    KitLabel* lockedAmount_ = nullptr;
    KitLabel* lockedUnit_ = nullptr;
    SheetTextButton* change_ = nullptr;
    SheetField* note_ = nullptr;
    // A default QColor is invalid, so this holds no usable colour until one is assigned.
    QColor shownDot_;
    bool hadDot_ = false;
    QStringList shownTags_;
};

using ManualTimeView = AddTimeSheet;
