#pragma once

// The "Welcome back" sheet over an AwayForm: what was counted, the time away, a note
// field, and the three answers Discard, Count as Admin and Keep as <task>.

#include "ui/kit/press_style.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AwayForm;
class KitLabel;
class SheetField;
class SheetFooter;
class SheetHeader;

// The footer's leading "Count as Admin" button: a chip with 13 pt semibold text.
class AwayAdminButton : public PressStyle {
    Q_OBJECT

public:
    explicit AwayAdminButton(std::function<void()> action, QWidget* parent = nullptr);
    QString title() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void drawButton(QPainter& p, const QRectF& frame) override;
};

class AwayPromptView : public QWidget {
    Q_OBJECT

public:
    AwayPromptView(AwayForm* form, std::function<void()> onDiscard, std::function<void()> onKeep,
                   std::function<void()> onAdmin, QWidget* parent = nullptr);

    // As wide as the sheet, as tall as its wrapped texts need at that width.
    QSize sizeHint() const override;

    // start and end as "HH:mm–HH:mm".
    QString timeRange() const;

    AwayForm* form() const { return form_; }
    SheetHeader* header() const { return header_; }
    SheetFooter* footer() const { return footer_; }
    AwayAdminButton* adminButton() const { return admin_; }
    SheetField* noteField() const { return note_; }
    KitLabel* countedLabel() const { return counted_; }
    KitLabel* countedCaption() const { return caption_; }
    KitLabel* awayLabel() const { return away_; }
    // The wrapping explanation under the figures.
    QString explanation() const;

private:
    QPointer<AwayForm> form_;
    SheetHeader* header_ = nullptr;
    SheetFooter* footer_ = nullptr;
    AwayAdminButton* admin_ = nullptr;
    SheetField* note_ = nullptr;
    KitLabel* counted_ = nullptr;
    KitLabel* caption_ = nullptr;
    KitLabel* away_ = nullptr;
    QWidget* explanation_ = nullptr;
};
