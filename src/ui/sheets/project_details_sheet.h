#pragma once

// The project details sheet: a project's name (when created here), retainer, quote, client
// and colour, the three phase cards with rates, rounding and shoot dates, and the quote
// summary. Every rule lives in BudgetForm; the sheet decides what is shown and when.

#include "ui/sheets/sheet_parts.h"

#include <QColor>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class AppDateField;
class AppSegmented;
class BudgetForm;
class Eyebrow;
class IconButton;
class KitLabel;
class QScrollArea;
class QVBoxLayout;
class SheetCard;
class SheetChip;
class SheetField;
class SheetFooter;
class SheetHeader;
class SheetPicker;
class SheetRow;
class SheetScaffold;
class SheetSwitch;
class SheetTextButton;
class SheetTimeField;
class WrapText;

class ProjectDetailsSheet : public QWidget {
    Q_OBJECT
  public:
    ProjectDetailsSheet(BudgetForm* form, std::function<void()> onSave, std::function<void()> onSkip,
                        QWidget* parent = nullptr);

    // One phase card: its switch, title and the column of its fields.
    struct PhaseCard {
        SheetCard* card = nullptr;
        SheetSwitch* toggle = nullptr;
        KitLabel* title = nullptr;
        KitLabel* hint = nullptr;
        QWidget* fields = nullptr;
    };
    // One shoot-date row.
    using ShootRowView = SheetParts::DayRow;

    BudgetForm* form() const { return form_; }
    // Re-reads the form; tells when the sheet's fitting size changed with it.

    void sync();

  signals:
    void fittingSizeChanged();

  public:
    // The parts tests and screenshots look at.
    SheetHeader* header() const { return header_; }
    SheetFooter* footer() const { return footer_; }
    SheetCard* nameCard() const { return nameCard_; }
    SheetField* nameField() const { return nameField_; }
    WrapText* nameHint() const { return nameHint_; }
    // The green card while the retainer covers the project, the amber one while billed separately.
    SheetCard* retainerCard() const { return retainerCard_; }
    SheetCard* separateCard() const { return separateCard_; }
    AppSegmented* quoteModes() const { return quoteModes_; }
    SheetField* priceField() const { return priceField_; }
    SheetRow* priceRow() const { return priceRow_; }
    SheetPicker* clientPicker() const { return clientPicker_; }
    SheetTextButton* newClientButton() const { return newClient_; }
    const std::vector<QWidget*>& colourButtons() const { return colours_; }
    const PhaseCard& post() const { return post_; }
    const PhaseCard& pre() const { return pre_; }
    const PhaseCard& film() const { return film_; }
    SheetField* rateField() const { return rateField_; }
    SheetRow* rateRow() const { return rateRow_; }
    SheetRow* preRateRow() const { return preRateRow_; }
    SheetField* preRateField() const { return preRateField_; }
    AppSegmented* rounding() const { return rounding_; }
    SheetRow* stepRow() const { return stepRow_; }
    AppSegmented* roundSteps() const { return roundSteps_; }
    AppDateField* pickDayField() const { return pickDay_; }
    SheetTextButton* addDayButton() const { return addDay_; }
    QScrollArea* shootList() const { return shootList_; }
    WrapText* emptyShootText() const { return emptyShoot_; }
    // Why the last shoot-date change was refused; hidden while there is none.
    WrapText* shootProblemText() const { return shootProblem_; }
    const std::map<QUuid, ShootRowView>& shootRows() const { return rows_; }
    SheetField* filmRateField() const { return filmRateField_; }
    AppSegmented* filmUnits() const { return filmUnits_; }
    Eyebrow* summaryLabel() const { return summaryLabel_; }
    KitLabel* summaryValue() const { return summaryValue_; }

  private:
    PhaseCard makePhaseCard(const QString& title, const QString& hint, std::function<bool()> get,
                            std::function<void(bool)> set);
    void buildRetainerCard();
    void syncRetainer();
    void syncShootRows();
    ShootRowView makeShootRow(const QUuid& id);

    BudgetForm* form_;
    SheetScaffold* scaffold_ = nullptr;
    SheetHeader* header_ = nullptr;
    SheetFooter* footer_ = nullptr;
    SheetCard* nameCard_ = nullptr;
    SheetField* nameField_ = nullptr;
    WrapText* nameHint_ = nullptr;
    SheetCard* retainerCard_ = nullptr;
    SheetCard* separateCard_ = nullptr;
    QWidget* coveredPart_ = nullptr;
    QWidget* separatePart_ = nullptr;
    KitLabel* coveredTitle_ = nullptr;
    KitLabel* separateNote_ = nullptr;
    SheetSwitch* coveredSwitch_ = nullptr;
    SheetSwitch* separateSwitch_ = nullptr;
    AppSegmented* quoteModes_ = nullptr;
    SheetRow* priceRow_ = nullptr;
    SheetField* priceField_ = nullptr;
    KitLabel* priceHint_ = nullptr;
    SheetPicker* clientPicker_ = nullptr;
    SheetTextButton* newClient_ = nullptr;
    std::vector<QWidget*> colours_;
    QWidget* colourDots_ = nullptr;
    PhaseCard post_, pre_, film_;
    SheetRow* rateRow_ = nullptr;
    SheetField* rateField_ = nullptr;
    AppSegmented* rounding_ = nullptr;
    SheetRow* roundingRow_ = nullptr;
    SheetRow* stepRow_ = nullptr;
    AppSegmented* roundSteps_ = nullptr;
    SheetRow* preRateRow_ = nullptr;
    SheetField* preRateField_ = nullptr;
    AppDateField* pickDay_ = nullptr;
    SheetTextButton* addDay_ = nullptr;
    QScrollArea* shootList_ = nullptr;
    QVBoxLayout* shootColumn_ = nullptr;
    WrapText* emptyShoot_ = nullptr;
    WrapText* shootProblem_ = nullptr;
    std::map<QUuid, ShootRowView> rows_;
    SheetField* filmRateField_ = nullptr;
    AppSegmented* filmUnits_ = nullptr;
    Eyebrow* summaryLabel_ = nullptr;
    KitLabel* summaryValue_ = nullptr;
    QColor shownDot_;
};

using BudgetPromptView = ProjectDetailsSheet;
