/*
 * Builds the context menus from the model's current state and turns each choice into an entry
 * whose action calls back into the model. Building changes nothing in the project's data; that
 * happens when an action runs. Actions that touch the model go through onModel and carry copies of
 * the project, category and times they were built with, so they can run after the builder has
 * returned. The project menu embeds the billing pair and the add menu, and the AppModel members at
 * the end forward to the free functions.
 */
#include "model/project_menus.h"

#include "foundation/category.h"
#include "foundation/local_calendar.h"
#include "model/app_model.h"
#include "model/billing_step.h"
#include "store/store.h"

#include <QLocale>
#include <QPointer>

#include <functional>
#include <utility>

namespace {

using Action = std::function<void()>;

// Wraps work on the model so that it does nothing once the model is gone.
Action onModel(AppModel& model, std::function<void(AppModel&)> work) {
    // QPointer becomes null when the model is destroyed. The work receives the model as an
    // argument, so callbacks must not capture the `model` reference themselves, as it could dangle
    // by the time the entry is chosen.
    QPointer<AppModel> guarded(&model);
    return [guarded, work = std::move(work)]() {
        if (guarded) work(*guarded);
    };
}

// The billing pair of the project menu, entries 9 and 10.
std::vector<MenuEntry> billingPair(AppModel& model, const QString& project, bool completed) {
    // Stays empty both when the project has no record and when its record has none of the three
    // billing dates.
    std::optional<BillingStep> step;
    const auto& infos = model.projectInfos();
    if (const auto it = infos.find(project); it != infos.end()) step = billingStep(it->second);

    // This helper captures by reference because it is used only before the function returns; the
    // action inside it copies project and target, since it outlives the call.
    auto moveTo = [&](const QString& title, BillingStep target) {
        return MenuEntry::item(title, onModel(model, [project, target](AppModel& m) {
                                   setBilling(m, project, target);
                               }));
    };
    // Reopening clears the completion date straight in the store, because setBilling never clears
    // it, and then refreshes the model itself. It is offered only beside "Mark as Invoiced"; an
    // invoiced or paid project first has to go back to completed.
    const MenuEntry reopen = MenuEntry::item(
        QStringLiteral("Reopen Project"), onModel(model, [project](AppModel& m) {
            if (Store* store = m.store()) store->setCompleted(project, std::nullopt);
            m.refresh();
        }));

    // Without a known step the caller's flag decides. With completed = true the project gets the
    // same pair as in the completed step; with false it can be completed, or invoiced directly, in
    // which case setBilling completes it first.
    if (!step) {
        if (!completed) {
            return {MenuEntry::item(QStringLiteral("Mark as Completed"),
                                    onModel(model, [project](AppModel& m) {
                                        m.setCompleted(project, true);
                                    })),
                    moveTo(QStringLiteral("Mark as Invoiced"), BillingStep::invoiced)};
        }
        return {moveTo(QStringLiteral("Mark as Invoiced"), BillingStep::invoiced), reopen};
    }
    switch (*step) {
        case BillingStep::completed:
            return {moveTo(QStringLiteral("Mark as Invoiced"), BillingStep::invoiced), reopen};
        case BillingStep::invoiced:
            return {moveTo(QStringLiteral("Mark as Paid"), BillingStep::paid),
                    moveTo(QStringLiteral("Back to Completed"), BillingStep::completed)};
        case BillingStep::paid:
            return {moveTo(QStringLiteral("Back to Invoiced"), BillingStep::invoiced),
                    moveTo(QStringLiteral("Back to Completed"), BillingStep::completed)};
    }
    // Reached only by a value outside the enum; the menu then simply has no billing entries.
    return {};
}

}  // namespace

std::vector<MenuEntry> projectMenu(AppModel& model, const QString& project, bool completed,
                                   bool includeAdd, bool includeStats) {
    std::vector<MenuEntry> menu;
    // `menu` and `model` are captured by reference, so this helper is for use during building
    // only. Each `work` passed to it must capture the project by value.
    auto add = [&](const QString& title, std::function<void(AppModel&)> work) {
        menu.push_back(MenuEntry::item(title, onModel(model, std::move(work))));
    };
    if (includeStats) {
        add(QStringLiteral("Open in Stats"), [project](AppModel& m) { m.openStatsProject(project); });
        menu.push_back(MenuEntry::separator);
    }
    add(QStringLiteral("Project Details (Client, Phases, Rates)\u2026"),
        [project](AppModel& m) { m.editBudget(project); });
    add(QStringLiteral("Notes\u2026"), [project](AppModel& m) { m.openNotes(project); });
    // No day is passed on, so the time entries of this submenu call addManualTime with an empty
    // day.
    if (includeAdd) menu.push_back(MenuEntry::sub(QStringLiteral("Add"), addMenu(model, project)));
    menu.push_back(MenuEntry::separator);
    add(QStringLiteral("Export\u2026"), [project](AppModel& m) { m.exportCSV(project); });
    menu.push_back(MenuEntry::separator);
    // The temporary list lives until the loop ends, so its entries can be moved out. With both
    // optional parts included the pair lands at entries 9 and 10; without "Open in Stats" and its
    // separator it moves up to 7 and 8.
    for (MenuEntry& entry : billingPair(model, project, completed)) menu.push_back(std::move(entry));
    add(QStringLiteral("Merge Into Another Project\u2026"),
        [project](AppModel& m) { m.mergeProject(project); });
    add(QStringLiteral("Remove Project\u2026"), [project](AppModel& m) { m.removeProject(project); });
    return menu;
}

std::vector<MenuEntry> addMenu(AppModel& model, const QString& project, std::optional<double> day) {
    auto manual = [&](const QString& title, Category category) {
        return MenuEntry::item(title, onModel(model, [project, category, day](AppModel& m) {
                                   m.addManualTime(project, category, day);
                               }));
    };
    // Only the wording depends on this; both titles open the same request with Category::filming.
    const bool byDay = model.filmsByDay(project);
    return {
        manual(QStringLiteral("Admin Time\u2026"), Category::admin),
        manual(QStringLiteral("Pre-production Time\u2026"), Category::preprod),
        manual(byDay ? QStringLiteral("Filming Day\u2026") : QStringLiteral("Filming Hours\u2026"),
               Category::filming),
        MenuEntry::item(QStringLiteral("Extra Cost (Driving, Parking\u2026)\u2026"),
                        onModel(model, [project](AppModel& m) { m.addExtra(project); })),
        MenuEntry::separator,
        MenuEntry::item(QStringLiteral("New Revision\u2026"),
                        onModel(model, [project](AppModel& m) { m.newRevision(project); })),
    };
}

std::vector<MenuEntry> sortMenu(AppModel& model) {
    const SortKey current = model.sortKey();
    const bool ascending = model.sortAscending();
    std::vector<MenuEntry> menu{MenuEntry::header(QStringLiteral("Sort by"))};
    for (SortKey key : SortKeys::allCases) {
        menu.push_back(MenuEntry::item(label(key), key == current, true,
                                       onModel(model, [key](AppModel& m) { m.setSort(key); })));
    }
    menu.push_back(MenuEntry::separator);

    // The two direction titles depend on the key: the same ascending flag means "A → Z" for names
    // but "Oldest First" for dates.
    QString natural, reverse;
    switch (current) {
        case SortKey::lastEdited:
            natural = QStringLiteral("Newest First");
            reverse = QStringLiteral("Oldest First");
            break;
        case SortKey::duration:
            natural = QStringLiteral("Longest First");
            reverse = QStringLiteral("Shortest First");
            break;
        case SortKey::name:
            natural = QStringLiteral("A \u2192 Z");
            reverse = QStringLiteral("Z \u2192 A");
            break;
    }
    // The natural direction is the key's default one.
    const bool naturalChecked = ascending == defaultAscending(current);
    // The action toggles the direction instead of setting one, so only the unchecked entry may
    // carry it; choosing the checked one would otherwise reverse the list. For duration with
    // ascending = false, the default is also false, so "Longest First" is checked and does nothing
    // while "Shortest First" flips.
    const Action flip = onModel(model, [](AppModel& m) { m.toggleSortDirection(); });
    const Action nothing = [] {};
    menu.push_back(MenuEntry::item(natural, naturalChecked, true, naturalChecked ? nothing : flip));
    menu.push_back(MenuEntry::item(reverse, !naturalChecked, true, naturalChecked ? flip : nothing));
    menu.push_back(MenuEntry::separator);

    menu.push_back(MenuEntry::item(QStringLiteral("Group by Client"), model.groupByClient(), true,
                                   onModel(model, [](AppModel& m) { m.toggleGroupByClient(); })));
    menu.push_back(MenuEntry::item(QStringLiteral("Hide Completed Projects"), model.hideCompleted(),
                                   true,
                                   onModel(model, [](AppModel& m) { m.toggleHideCompleted(); })));
    return menu;
}

std::vector<MenuEntry> calAddMenu(AppModel& model, double day, std::optional<double> start) {
    // Compares the day's midnight with now, so today counts as addable at any hour, and the first
    // day refused is tomorrow.
    const bool future = LocalCalendar::startOfDay(day) > model.now();
    // Without a project filter the name is empty and is handed to the prompt like that.
    const QString project = model.calFilterProject().value_or(QString());
    const QString here = start ? QStringLiteral(" here") : QString();

    std::vector<MenuEntry> menu;
    if (start) {
        menu.push_back(MenuEntry::header(QLocale().toString(
            LocalCalendar::toDateTime(*start), QStringLiteral("ddd d MMM \u00B7 HH:mm"))));
    }
    auto addFor = [&](const QString& name, Category category) {
        // Exactly one of date and start reaches the prompt: a slot clicked at 14:00 passes only
        // the start, a day without a time passes only the date.
        const std::optional<double> date = start ? std::nullopt : std::optional<double>(day);
        menu.push_back(MenuEntry::item(
            QStringLiteral("Add ") + name + here + QStringLiteral("\u2026"), false, !future,
            onModel(model, [project, category, date, start](AppModel& m) {
                // The controller is looked up when the entry is chosen, not when the menu is
                // built; without one, or without a prompt callback set on it, nothing happens.
                const auto controller = m.controller();
                if (controller && controller->showManualTimePrompt)
                    controller->showManualTimePrompt(project, category, date, start);
            })));
    };
    addFor(QStringLiteral("Filming"), Category::filming);
    addFor(QStringLiteral("Pre-production"), Category::preprod);
    addFor(QStringLiteral("Admin"), Category::admin);
    if (future) menu.push_back(MenuEntry::header(QStringLiteral("Can't add time to a future day")));
    return menu;
}

// ---- the same as members of the model ----

std::vector<MenuEntry> AppModel::projectMenu(const QString& project, bool completed,
                                             bool includeAdd, bool includeStats) {
    // The leading :: is needed: inside the member the plain name would find the member itself and
    // hide the free function.
    return ::projectMenu(*this, project, completed, includeAdd, includeStats);
}

std::vector<MenuEntry> AppModel::addMenu(const QString& project, std::optional<double> day) {
    return ::addMenu(*this, project, day);
}

std::vector<MenuEntry> AppModel::sortMenu() { return ::sortMenu(*this); }

std::vector<MenuEntry> AppModel::calAddMenu(double day, std::optional<double> start) {
    return ::calAddMenu(*this, day, start);
}
