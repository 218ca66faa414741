/*
 * Shows one project's billing progress as a row of pills and turns clicks and menu choices into
 * changes on the model. The setters and the model's change notifications all end in sync(), which
 * works out the step from info_ and fits the widgets to it. A click does not touch info_: the
 * change is queued on the model through later(), and the row moves on only when the caller passes
 * the new record to setInfo().
 */
#include "ui/kit/billing_trail.h"
#include "foundation/wall_clock.h"

#include "model/app_model.h"
#include "ui/kit/pointer_cursor.h"
#include "ui/kit/billing_pill.h"
#include "ui/kit/native_menu.h"
#include "ui/kit/view_sync.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

#include <cmath>

// ---- BillingStepButton ----

BillingStepButton::BillingStepButton(QWidget* parent) : PressStyle(150, 0, parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BillingStepButton::setLook(BillingStep step, const QString& shownText) {
    // sync() calls this on every pass, so an unchanged look returns here without a new layout or
    // repaint.
    if (step_ == step && text_ == shownText) return;
    step_ = step;
    text_ = shownText;
    setAccessibleName(text_);
    updateGeometry();
    refresh();
}

QSize BillingStepButton::sizeHint() const {
    // Rounded up so that a fractional pill is not cut off: 61.2 wide asks for 62. The look must be
    // built with the same flags as in drawButton(), or the measured and the painted pill would
    // differ.
    const QSizeF s = BillingPill::size(BillingPill::look(step_, text_, true, false, true));
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

void BillingStepButton::drawButton(QPainter& p, const QRectF& frame) {
    BillingPill::paint(p, frame, BillingPill::look(step_, text_, true, false, true));
}

void BillingStepButton::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted even without a provider, so the event does not travel on to the parent widget.
    event->accept();
    if (!menuProvider) return;
    // Built at the moment of the click; the button may be rebuilt while the menu is open,
    // so nothing of it is touched afterwards.
    popUpMenu(menuProvider(), event->globalPos());
}

// ---- BillingTrail ----

BillingTrail::BillingTrail(AppModel* model, const QString& project, const ProjectInfo& info,
                           bool dates, QWidget* parent)
    : QWidget(parent), model_(model), project_(project), info_(info), dates_(dates) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(6);
    row_->setAlignment(Qt::AlignVCenter);

    current_ = new BillingStepButton(this);
    current_->setAction([this] {
        // The step is read at the moment of the click, so the button follows whatever record
        // setInfo() passed last. Paid has no following step; returning here is what allows next()
        // to be dereferenced below.
        const auto step = billingStep(info_);
        if (!step || *step == BillingStep::paid) return;
        const BillingStep target = *next(*step);
        const QString project = project_;
        later(model_, [project, target](AppModel& m) { setBilling(m, project, target); });
    });
    current_->menuProvider = [this] { return menuEntries(); };
    row_->addWidget(current_, 0, Qt::AlignVCenter);

    // Without a model there is nothing to listen to, and the row changes only through the setters.
    if (model_) new SyncQueue(model_.data(), this, [this] { sync(); });
    sync();
}

void BillingTrail::setProject(const QString& project) {
    if (project_ == project) return;
    project_ = project;
    sync();
}

void BillingTrail::setInfo(const ProjectInfo& info) {
    if (info_ == info) return;
    info_ = info;
    sync();
}

void BillingTrail::setDates(bool dates) {
    if (dates_ == dates) return;
    dates_ = dates;
    sync();
}

double BillingTrail::now() const {
    if (model_) return model_->now();
    return wallClockNow();
}

// Static, with everything passed by value, so queued work does not depend on the trail that asked
// for it. The zero timeout runs it once control is back in the event loop; if the model is already
// gone, the change is dropped.
void BillingTrail::later(QPointer<AppModel> model, std::function<void(AppModel&)> work) {
    if (!model) return;
    // The model is the context: the call is dropped when the model is gone first.
    QTimer::singleShot(0, model.data(), [model, work = std::move(work)] {
        if (model) work(*model);
    });
}

void BillingTrail::sync() {
    const auto step = billingStep(info_);
    // Earlier steps, oldest first: none for completed, Done for invoiced, Done and
    // Invoiced for paid.
    std::vector<BillingStep> before;
    // Relies on the raw values growing in billing order. Without a step the list stays empty, and
    // the loop below removes every earlier pill.
    if (step) {
        for (BillingStep s : BillingSteps::allCases)
            if (rawValue(s) < rawValue(*step)) before.push_back(s);
    }
    while (earlier_.size() > before.size()) {
        // Deleting a pill also takes it out of the layout; its pointer has to leave the vector
        // too, or the next pass would use a dead widget.
        delete earlier_.back();
        earlier_.pop_back();
    }
    while (earlier_.size() < before.size()) {
        auto* pill = new BillingPill(BillingStep::completed, std::nullopt, false, false, true, this);
        // The count of earlier pills is also the button's index in the row, so a new pill lands
        // just before the button. Going from invoiced to paid inserts one at index 1, and the loop
        // below relabels both.
        row_->insertWidget(int(earlier_.size()), pill, 0, Qt::AlignVCenter);
        earlier_.push_back(pill);
    }
    for (size_t i = 0; i < before.size(); ++i) {
        earlier_[i]->setStep(before[i]);
        earlier_[i]->setText(shortLabel(before[i]));
    }

    if (!step) {
        current_->hide();
        setToolTip({});
        updateGeometry();
        return;
    }
    // Upper-cased here because the pill's look takes its text as drawn. The wording may depend on
    // now(), which is how a later sync() refreshes a waiting time.
    current_->setLook(*step, billingText(info_, *step, dates_, now()).toUpper());
    const auto following = next(*step);
    const QString tip = following
                            ? QStringLiteral("Click to mark as ") + label(*following).toLower()
                            : QStringLiteral("Paid \u2013 right-click to change");
    if (current_->toolTip() != tip) current_->setToolTip(tip);
    // The hand cursor is limited to the two steps on which a click has an effect.
    pointer(current_, *step == BillingStep::completed || *step == BillingStep::invoiced);
    current_->show();
    updateGeometry();
}

QStringList BillingTrail::shownTexts() const {
    QStringList texts;
    // The hidden button keeps its last text, so without this check a trail with no step would
    // still report it.
    if (!billingStep(info_)) return texts;
    for (const BillingPill* pill : earlier_) texts << pill->shownText();
    texts << current_->shownText();
    return texts;
}

std::vector<MenuEntry> BillingTrail::menuEntries() const {
    const auto step = billingStep(info_);
    if (!step) return {};
    std::vector<MenuEntry> entries;
    // The actions run after the menu has closed, when this trail may be gone: they hold
    // only the model (guarded) and the project's name.
    const QString project = project_;
    const QPointer<AppModel> model = model_;
    // This helper runs only within this call and may capture by reference; the action it stores
    // outlives the call and therefore copies its values.
    auto move = [&](const QString& verb, BillingStep target) {
        entries.push_back(MenuEntry::item(verb + label(target).toLower(), [model, project, target] {
            later(model, [project, target](AppModel& m) { setBilling(m, project, target); });
        }));
    };
    if (const auto n = next(*step)) move(QStringLiteral("Mark as "), *n);
    if (const auto p = previous(*step)) move(QStringLiteral("Back to "), *p);
    entries.push_back(MenuEntry::separator);
    entries.push_back(MenuEntry::item(QStringLiteral("Reopen project"), [model, project] {
        later(model, [project](AppModel& m) { m.setCompleted(project, false); });
    }));
    return entries;
}

QSize BillingTrail::sizeHint() const {
    // With the fixed size policy, a trail without a step takes up no room in its parent's layout.
    if (!billingStep(info_)) return {0, 0};
    return QWidget::sizeHint();
}
