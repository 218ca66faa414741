// The project details prompt, the new-client questions, the extra-cost prompt and the
// export panel: what each save writes, in order.

#include "app/app_controller.h"
#include "app/text_input.h"
#include "foundation/numbers.h"
#include "foundation/project_colors.h"
#include "foundation/settings.h"
#include "model/app_model.h"

#include <QLocale>

namespace {

// A number as field text: "12" for a whole value, else its shortest decimal form ("12.5").
QString fieldText(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

void AppController::showNewProject() { showBudgetPrompt(QString(), true, true); }

void AppController::menuNewProject() {
    setMode(Mode::full);
    showNewProject();
}

void AppController::showBudgetPrompt(const QString& /*project*/, bool /*isNew*/, bool /*creating*/) {
    // The project details sheet is hosted here once it exists; its save and skip actions
    // are saveBudgetValues and skipBudget.
    if (budgetPanel) closePanel(budgetPanel);
}

bool AppController::saveBudgetValues(const QString& given, bool creating, const BudgetValues& v) {
    QString project = given;
    if (creating) {
        const QString name = v.trimmedName;
        if (name.isEmpty() || !store.createProjectByHand(name)) return false;
        project = name;
    }
    store.setProjectClient(project, v.clientID == 0 ? std::nullopt : std::optional<qint64>(v.clientID));
    store.setPhases(project, v.phases);
    ProjectColors::set(project, v.colorIndex);
    model().setSettingsTick(model().settingsTick() + 1);
    if (v.filmOn) {
        Settings& settings = Settings::shared();
        settings.setLastFilmByDay(v.filmByDay);
        if (v.filmRateValue > 0) {
            if (v.filmByDay) settings.setLastFilmDayRate(v.filmRateValue);
            else settings.setLastFilmHourRate(v.filmRateValue);
        }
    }
    store.setRoundMode(project, v.roundMode);
    store.setProjectDayHours(project, parseNumber(v.dayHours).value_or(0));
    model().rechargeShootDays(project);
    saveBudget(project, 0, v.rateValue);
    if (creating) {
        for (const BudgetValues::ShootDay& day : v.shootSegments) {
            store.addManual(project, Category::filming, day.start, day.end, QString(),
                            v.filmRateValue, v.filmByDay, day.days);
        }
        model().setShowCalendar(false);
        model().refresh();
    }
    if (budgetPanel) closePanel(budgetPanel);
    return true;
}

void AppController::skipBudget(const QString& project, bool creating) {
    if (!creating) store.markAsked(project);
    if (budgetPanel) closePanel(budgetPanel);
}

void AppController::saveBudget(const QString& project, double hours, double rate) {
    store.setBudget(project, hours, rate, 0);
    store.setOverAt(project, std::nullopt);
    model().refresh();
}

std::optional<Client> AppController::promptNewClient() {
    const std::optional<QString> name = promptText(QStringLiteral("New client"),
                                                   QStringLiteral("Client name:"), QString(),
                                                   QStringLiteral("Next"));
    if (!name || TextInput::trimBlanks(*name).isEmpty()) return std::nullopt;
    const double defaultRate = Settings::shared().defaultRate();
    const std::optional<QString> rateText = promptText(
        QStringLiteral("Default hourly rate for ") + *name,
        QStringLiteral("Filled in for this client's new projects. Leave empty for none."),
        defaultRate > 0 ? fieldText(defaultRate) : QString(), QStringLiteral("Add Client"));
    const double rate = parseNumber(rateText.value_or(QString())).value_or(0);
    const std::optional<qint64> id = store.addClient(*name, rate);
    if (!id) return std::nullopt;
    model().refresh();
    for (const Client& client : store.clients())
        if (client.id == *id) return client;
    return std::nullopt;
}

void AppController::showExtraPrompt(const QString& /*project*/, const std::optional<Extra>& /*extra*/) {
    // The extra-cost sheet is hosted here once it exists; its save action is saveExtraValue.
    if (adminPanel) closePanel(adminPanel);
}

bool AppController::saveExtraValue(const QString& project, const std::optional<Extra>& extra) {
    if (!extra) return false;
    store.saveExtra(*extra);
    std::set<QString> expanded = model().expanded();
    expanded.insert(project);
    model().setExpanded(expanded);
    model().refresh();
    model().refreshInsights(true);
    if (adminPanel) closePanel(adminPanel);
    return true;
}

void AppController::exportCSV(const QString& /*project*/) {
    // The export sheet is hosted here once it exists (it shares the slot with the other
    // data-entry sheets).
    if (adminPanel) closePanel(adminPanel);
}
