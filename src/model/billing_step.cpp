/*
 * Derives a project's billing step from its completed, invoiced and paid dates, and moves a
 * project to a step by writing or clearing those dates. The step itself is not written here, so
 * the dates decide what billingStep reports. The labels, colours and waiting text build on the
 * same steps, and the AppModel methods at the end forward to the free functions.
 */
#include "model/billing_step.h"

#include "foundation/category.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "model/app_section.h"
#include "store/store.h"

#include <QChar>

#include <cmath>

namespace {
// A middle dot between two spaces.
const QString kDot = QStringLiteral(" \u00B7 ");
}  // namespace

namespace BillingSteps {
// Numbers outside 0 to 2 give nullopt instead of being cast to a step that does not exist. The
// cases have to agree with the enum values that rawValue returns.
std::optional<BillingStep> fromRaw(int raw) {
    switch (raw) {
        case 0: return BillingStep::completed;
        case 1: return BillingStep::invoiced;
        case 2: return BillingStep::paid;
        default: return std::nullopt;
    }
}
}  // namespace BillingSteps

int rawValue(BillingStep step) { return static_cast<int>(step); }

QString label(BillingStep step) {
    switch (step) {
        case BillingStep::completed: return QStringLiteral("Completed");
        case BillingStep::invoiced: return QStringLiteral("Invoiced");
        case BillingStep::paid: return QStringLiteral("Paid");
    }
    return {};
}

QString shortLabel(BillingStep step) {
    switch (step) {
        case BillingStep::completed: return QStringLiteral("Done");
        case BillingStep::invoiced: return QStringLiteral("Invoiced");
        case BillingStep::paid: return QStringLiteral("Paid");
    }
    return {};
}

QColor color(BillingStep step) {
    switch (step) {
        case BillingStep::completed: return Theme::positive();
        case BillingStep::invoiced: return colorFromHex(0xE3B341);
        case BillingStep::paid: return colorFromHex(0x38BDF8);
    }
    return {};
}

QString icon(BillingStep step) {
    switch (step) {
        case BillingStep::completed: return QStringLiteral("checkmark");
        case BillingStep::invoiced: return QStringLiteral("paperplane.fill");
        case BillingStep::paid: return QStringLiteral("eurosign");
    }
    return {};
}

std::optional<BillingStep> next(BillingStep step) {
    switch (step) {
        case BillingStep::completed: return BillingStep::invoiced;
        case BillingStep::invoiced: return BillingStep::paid;
        case BillingStep::paid: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<BillingStep> previous(BillingStep step) {
    switch (step) {
        case BillingStep::completed: return std::nullopt;
        case BillingStep::invoiced: return BillingStep::completed;
        case BillingStep::paid: return BillingStep::invoiced;
    }
    return std::nullopt;
}

std::optional<BillingStep> billingStep(const ProjectInfo& info) {
    // The furthest date wins, so the order of these tests matters: a project with a paid date
    // counts as paid even if the earlier dates are missing.
    if (info.paidAt) return BillingStep::paid;
    if (info.invoicedAt) return BillingStep::invoiced;
    if (info.completedAt) return BillingStep::completed;
    return std::nullopt;
}

std::optional<double> billingDate(const ProjectInfo& info, BillingStep step) {
    switch (step) {
        case BillingStep::completed: return info.completedAt;
        case BillingStep::invoiced: return info.invoicedAt;
        case BillingStep::paid: return info.paidAt;
    }
    return std::nullopt;
}

std::optional<int> daysWaiting(const ProjectInfo& info, double now) {
    // Waiting runs only from invoice to payment; outside that there is no count, which differs
    // from a count of 0.
    if (!info.invoicedAt || info.paidAt) return std::nullopt;
    // Full 24-hour periods, not calendar days: 200000 seconds is 2.31 days and gives 2.
    const double days = std::trunc((now - *info.invoicedAt) / 86400.0);
    if (!(days > 0)) return 0;  // also a clock that went back, or not a number
    // Capped before the cast, since converting a double too large for int is undefined.
    if (days > 1e9) return 1000000000;
    return static_cast<int>(days);
}

QString billingText(const ProjectInfo& info, BillingStep step, bool dates, double now) {
    const QString name = label(step);
    if (!dates) return name;
    if (step == BillingStep::invoiced) {
        // An open invoice shows its age, as in "Invoiced · 2d". Once the project is paid,
        // daysWaiting is empty and the invoice date is shown below instead.
        if (const auto days = daysWaiting(info, now))
            return name + kDot + QString::number(*days) + QLatin1Char('d');
    }
    const auto date = billingDate(info, step);
    if (!date) return name;
    return name + kDot + completedDate(*date, now);
}

void setBilling(AppModel& model, const QString& project, BillingStep step) {
    Store* store = model.store();
    if (!store) return;
    // One instant for every date written here; the record as it was before any write.
    const double now = model.now();
    const std::optional<ProjectInfo> info = store->projectInfo(project);

    // Every step implies completion, so a missing record or completion date is filled in first; an
    // existing date is kept.
    if (!info || !info->completedAt) model.setCompleted(project, true);

    // Taken from the record read before the writes, so an invoice date already there is not
    // replaced by a later one.
    const bool hasInvoice = info && info->invoicedAt;
    switch (step) {
        case BillingStep::completed:
            // Going back to completed drops both later dates; otherwise billingStep would still
            // report the later step.
            store->setInvoiced(project, std::nullopt);
            store->setPaid(project, std::nullopt);
            break;
        case BillingStep::invoiced:
            if (!hasInvoice) store->setInvoiced(project, now);
            store->setPaid(project, std::nullopt);
            break;
        case BillingStep::paid:
            // Jumping from completed straight to paid gives the invoice and the payment the same
            // instant.
            if (!hasInvoice) store->setInvoiced(project, now);
            if (!(info && info->paidAt)) store->setPaid(project, now);
            break;
    }
    model.refresh();
}

// An empty result can mean no store, no record for the project, or a record with none of the three
// dates.
std::optional<BillingStep> billingStepOf(AppModel& model, const QString& project) {
    Store* store = model.store();
    if (!store) return std::nullopt;
    const std::optional<ProjectInfo> info = store->projectInfo(project);
    if (!info) return std::nullopt;
    return billingStep(*info);
}

// The leading :: is needed in both forwarders: inside the class the member's name hides the free
// function of the same name.
void AppModel::setBilling(const QString& project, BillingStep step) {
    ::setBilling(*this, project, step);
}

std::optional<BillingStep> AppModel::billingStepOf(const QString& project) {
    return ::billingStepOf(*this, project);
}
