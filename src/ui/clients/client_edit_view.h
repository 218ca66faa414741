#pragma once

// The client editor sheet: name, default rate, shoot-day rules and logo, the retainer, and
// the client's linked projects, over one RetainerForm. It stores nothing itself; while the
// form frames a logo, the framing sheet stands in its place.

#include <QWidget>

#include <functional>
#include <optional>

class KitLabel;
class LogoDropSpot;
class LogoFrameView;
class QVBoxLayout;
class RetainerForm;
class SheetField;
class SheetFooter;
class SheetHeader;
class SheetRow;
class SheetSwitch;
class SheetTextButton;
class WrapText;

class ClientEditView : public QWidget {
    Q_OBJECT
public:
    ClientEditView(RetainerForm* form, std::function<void()> onSave, std::function<void()> onCancel,
                   std::optional<std::function<void()>> onDelete, QWidget* parent = nullptr);

    void sync();
    RetainerForm* form() const { return form_; }
    SheetHeader* header() const { return header_; }
    SheetFooter* footer() const { return footer_; }
    SheetField* nameField() const { return name_; }
    SheetField* rateField() const { return rate_; }
    SheetField* dayHoursField() const { return dayHours_; }
    SheetField* feeField() const { return fee_; }
    SheetField* amountField() const { return amount_; }
    SheetField* usedField() const { return used_; }
    KitLabel* exampleLabel() const { return example_; }
    KitLabel* hintLabel() const { return hint_; }
    KitLabel* daysCaption() const { return daysCaption_; }
    WrapText* summaryLabel() const { return summary_; }
    QWidget* retainerRows() const { return retainerRows_; }
    SheetTextButton* reframeButton() const { return reframe_; }
    SheetTextButton* removeButton() const { return remove_; }
    SheetTextButton* deleteButton() const { return delete_; }
    LogoDropSpot* dropSpot() const { return drop_; }
    QWidget* projectList() const { return projects_; }
    // The framing sheet while the form frames a logo.
    LogoFrameView* framingView() const { return framingView_; }

signals:
    // The sheet's size changed (the framing sheet came or went).
    void fittingSizeChanged();

private:
    void fillProjects();
    RetainerForm* form_;
    QVBoxLayout* root_ = nullptr;
    QSize shownHint_;
    QWidget* editor_ = nullptr;
    SheetHeader* header_ = nullptr;
    SheetFooter* footer_ = nullptr;
    SheetField* name_ = nullptr;
    SheetField* rate_ = nullptr;
    SheetField* dayHours_ = nullptr;
    SheetSwitch* longSwitch_ = nullptr;
    KitLabel* example_ = nullptr;
    LogoDropSpot* drop_ = nullptr;
    SheetTextButton* reframe_ = nullptr;
    SheetTextButton* remove_ = nullptr;
    SheetTextButton* delete_ = nullptr;
    KitLabel* hint_ = nullptr;
    SheetSwitch* onSwitch_ = nullptr;
    QWidget* retainerRows_ = nullptr;
    SheetField* fee_ = nullptr;
    QWidget* allowance_ = nullptr;
    SheetField* amount_ = nullptr;
    KitLabel* daysCaption_ = nullptr;
    QWidget* startField_ = nullptr;
    QWidget* endField_ = nullptr;
    SheetField* used_ = nullptr;
    WrapText* summary_ = nullptr;
    QWidget* projects_ = nullptr;
    QWidget* headerBadge_ = nullptr;
    LogoFrameView* framingView_ = nullptr;
};
