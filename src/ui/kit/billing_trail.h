#pragma once

#include "model/billing_step.h"
#include "model/menu_entry.h"
#include "store/records.h"
#include "ui/kit/press_style.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class AppModel;
class BillingPill;
class QHBoxLayout;

// The current step's pill of a billing trail, as a button.
class BillingStepButton : public PressStyle {
    Q_OBJECT
public:
    explicit BillingStepButton(QWidget* parent = nullptr);

    void setLook(BillingStep step, const QString& shownText);
    BillingStep step() const { return step_; }
    const QString& shownText() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The right-click menu; shown with popUpMenu.
    std::function<std::vector<MenuEntry>()> menuProvider;

protected:
    void drawButton(QPainter& p, const QRectF& frame) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    BillingStep step_ = BillingStep::completed;
    QString text_;
};

// The row of billing pills of one project: a pale pill for every earlier step, then the
// current step as a solid button. Clicking it moves the project one step on; its
// right-click menu moves it on or back, or reopens the project. Without a billing step
// the trail shows nothing.
//
// The trail keeps no state of its own: it shows the record its caller passes (setInfo
// after each refresh) and re-reads the model's clock whenever the model changes, so the
// days an invoice waits stay current.
class BillingTrail : public QWidget {
    Q_OBJECT
public:
    BillingTrail(AppModel* model, const QString& project, const ProjectInfo& info,
                 bool dates = true, QWidget* parent = nullptr);

    void setProject(const QString& project);
    void setInfo(const ProjectInfo& info);
    void setDates(bool dates);

    const QString& project() const { return project_; }
    const ProjectInfo& info() const { return info_; }
    bool dates() const { return dates_; }

    // The step shown; none when the trail is empty.
    std::optional<BillingStep> step() const { return billingStep(info_); }
    // The texts drawn, earlier pills first, the current one last (empty without a step).
    QStringList shownTexts() const;
    // The current step's button (hidden without a step).
    BillingStepButton* currentButton() const { return current_; }
    // The entries of the current pill's right-click menu.
    std::vector<MenuEntry> menuEntries() const;

    QSize sizeHint() const override;

private:
    void sync();
    double now() const;
    // Runs a billing change on the main queue, never from inside the button's own event.
    static void later(QPointer<AppModel> model, std::function<void(AppModel&)> work);

    QPointer<AppModel> model_;
    QString project_;
    ProjectInfo info_;
    bool dates_;

    QHBoxLayout* row_ = nullptr;
    std::vector<BillingPill*> earlier_;
    BillingStepButton* current_ = nullptr;
};
