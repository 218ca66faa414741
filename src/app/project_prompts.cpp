// The project details prompt, the new-client questions, the extra-cost prompt and the
// export panel: what each save writes, in order.

#include "app/app_controller.h"
#include "foundation/names.h"
#include "foundation/numbers.h"
#include "foundation/project_colors.h"
#include "foundation/settings.h"
#include "model/app_model.h"
#include "ui/sheets/budget_form.h"
#include "ui/sheets/extra_cost_sheet.h"
#include "ui/sheets/extra_form.h"
#include "ui/sheets/project_details_sheet.h"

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

// Whether two quotes measure logged time alike: fields of a phase that is off don't count.
static bool sameMeasure(const PhaseQuote& a, const PhaseQuote& b) {
    if (a.mode != b.mode || a.price != b.price || a.postOn != b.postOn || a.preOn != b.preOn ||
        a.filmOn != b.filmOn)
        return false;
    if (a.preOn && (a.preHours != b.preHours || a.preRate != b.preRate)) return false;
    if (a.filmOn && (a.filmByDay != b.filmByDay || a.filmQty != b.filmQty || a.filmRate != b.filmRate))
        return false;
    return true;
}

// What the project details sheet hands to its save.
static AppController::BudgetValues budgetValues(const BudgetForm& f) {
    AppController::BudgetValues v;
    v.trimmedName = f.trimmedName();
    v.clientID = f.clientID();
    v.phases = f.phases();
    v.colorIndex = f.colorIndex();
    v.filmOn = f.filmOn();
    v.filmByDay = f.filmByDay();
    v.filmRateValue = f.filmRateValue();
    v.roundMode = f.roundMode();
    v.dayHours = f.dayHours();
    v.rateValue = f.rateValue();
    for (const BudgetForm::Span& s : f.shootSegments()) v.shootSegments.push_back({s.start, s.end, s.days});
    return v;
}

void AppController::showBudgetPrompt(const QString& project, bool isNew, bool creating) {
    if (budgetPanel) closePanel(budgetPanel);
    const std::optional<ProjectInfo> info =
        project.isEmpty() ? std::nullopt : writeStore().projectInfo(project);
    const QStringList taken = creating ? writeStore().projectNames() : QStringList();
    PromptPanel* panel =
        makePanel(budgetPanel, isNew ? QStringLiteral("New project") : QStringLiteral("Project details"));
    QPointer<AppController> self(this);
    auto* form = new BudgetForm(
        project, isNew, info, Settings::shared().defaultRate(), writeStore().clients(),
        [self]() -> std::optional<Client> { return self ? self->promptNewClient() : std::nullopt; },
        creating, taken, &writeStore(), panel);
    if (creating)
        form->inUse.addIgnored(writeStore().ignoredProjects());
    form->confirm = [self](const QString& title, const QString& message, const QString& ok) {
        return self && self->confirm(title, message, ok);
    };
    form->onChanged = [self] {
        if (self) self->model().refresh();
    };
    QPointer<BudgetForm> weakForm(form);
    auto onSave = [self, weakForm, project, creating] {
        if (!self || !weakForm) return;
        if (!weakForm->canSave()) return;
        // A project's details saved without an edit: the row stays as it was (a quote in hours
        // keeps its hours, its warned level and its over-budget mark); only a new colour is
        // kept. A project offered as new stores what the sheet shows, defaults included.
        if (!creating && !weakForm->isNew && !weakForm->changedSinceOpened()) {
            if (weakForm->colorChanged()) {
                if (!self->model().demo()) ProjectColors::set(project, weakForm->colorIndex());
                self->model().setSettingsTick(self->model().settingsTick() + 1);
            }
            const std::optional<ProjectInfo> stored = self->writeStore().projectInfo(project);
            if (stored && !stored->asked) self->writeStore().markAsked(project);
            self->model().refresh();
            if (self->budgetPanel) self->closePanel(self->budgetPanel);
            return;
        }
        const BudgetValues values = budgetValues(*weakForm);
        if (self->saveBudgetValues(project, creating, values) || !creating) return;
        // A refused write says why in the panel; a name that reached the store but added no
        // row is said here instead of doing nothing.
        if (self->budgetPanel && !self->budgetPanel->problem().isEmpty()) return;
        AlertSpec spec;
        spec.style = AlertSpec::Style::warning;
        spec.title = QStringLiteral("Couldn't create \u201C") + values.trimmedName + QStringLiteral("\u201D");
        spec.message = QStringLiteral("A project with this name exists already, or was removed from "
                                      "tracking. Pick another name.");
        spec.buttons = {QStringLiteral("OK")};
        self->alert(spec);
    };
    auto onSkip = [self, project, creating] {
        if (self) self->skipBudget(project, creating);
    };
    auto* view = new ProjectDetailsSheet(form, onSave, onSkip);
    panel->setContentView(fixedHosting(view));
    QPointer<PromptPanel> weakPanel(panel);
    QPointer<ProjectDetailsSheet> weakView(view);
    connect(view, &ProjectDetailsSheet::fittingSizeChanged, panel, [self, weakPanel, weakView] {
        if (!self || !weakPanel || !weakView) return;
        self->fixedHosting(weakView);
        self->fitToContent(weakPanel);
    });
    budgetPanel = panel;
    // A project that shows up in Resolve opens its details by itself: it waits for a question
    // the user has open (the welcome panel at the first launch, say). Asked for, it shows at once.
    if (isNew && !creating)
        PromptPresenter::presentInTurn(*this, panel);
    else
        present(panel);
}

bool AppController::saveBudgetValues(const QString& given, bool creating, const BudgetValues& v) {
    const QString project = creating ? v.trimmedName : given;
    if (project.isEmpty()) return false;
    Store& store = writeStore();
    const std::optional<ProjectInfo> before = creating ? std::nullopt : store.projectInfo(project);
    Store::ProjectDetails details;
    details.clientID = v.clientID == 0 ? std::nullopt : std::optional<qint64>(v.clientID);
    details.phases = v.phases;
    details.roundMode = v.roundMode;
    details.dayHours = parseNumber(v.dayHours).value_or(0);
    details.rate = v.rateValue;
    // The budget warning and the over-budget mark are re-armed only when what they measure
    // against changed: the quote, the rate or the rounding.
    const bool measureChanged = !before || !sameMeasure(before->phases, v.phases) ||
                                before->rate != v.rateValue || before->roundMode != v.roundMode ||
                                before->budgetHours != 0;
    if (!measureChanged) details.keepWarned = before->warned;
    // Dates kept in the sheet while filming was switched off again are not logged.
    if (creating && v.filmOn)
        for (const BudgetValues::ShootDay& day : v.shootSegments)
            details.shootDays.push_back({day.start, day.end, day.days});
    details.filmRate = v.filmRateValue;
    // One write: a refusal leaves the store and the preferences as they were, and the panel
    // says why and stays open.
    bool created = false;
    if (refusedIn(budgetPanel, store.saveProjectDetails(project, creating, details, &created))) return false;
    if (creating && !created) return false;
    // The tour's demo projects leave the real preferences (colours, last filming rate) alone.
    const bool demo = model().demo();
    if (!demo) ProjectColors::set(project, v.colorIndex);
    model().setSettingsTick(model().settingsTick() + 1);
    if (v.filmOn && !demo) {
        Settings& settings = Settings::shared();
        settings.setLastFilmByDay(v.filmByDay);
        if (v.filmRateValue > 0) {
            if (v.filmByDay) settings.setLastFilmDayRate(v.filmRateValue);
            else settings.setLastFilmHourRate(v.filmRateValue);
        }
    }
    if (creating) model().setShowCalendar(false);
    model().rechargeShootDays(project);
    if (budgetPanel) closePanel(budgetPanel);
    return true;
}

void AppController::skipBudget(const QString& project, bool creating) {
    if (!creating) writeStore().markAsked(project);
    if (budgetPanel) closePanel(budgetPanel);
}

Store::WriteProblem AppController::saveBudget(const QString& project, double hours, double rate) {
    Store::WriteProblem problem = writeStore().setBudget(project, hours, rate, 0);
    if (problem == Store::WriteProblem::none) problem = writeStore().setOverAt(project, std::nullopt);
    model().refresh();
    return problem;
}

std::optional<Client> AppController::promptNewClient() {
    const std::optional<QString> name = promptText(QStringLiteral("New client"),
                                                   QStringLiteral("Client name:"), QString(),
                                                   QStringLiteral("Next"));
    if (!name) return std::nullopt;
    const QString tidy = Names::tidy(*name);
    if (tidy.isEmpty()) return std::nullopt;
    // The exact name of a client gives that client (as the store does); a name that only looks
    // the same (another case or Unicode form) is refused as the client editor refuses it.
    if (const std::optional<Client> other = sameNamedClient(tidy, std::nullopt); other && other->name != tidy) {
        alertClientNameTaken(other->name);
        return std::nullopt;
    }
    const double defaultRate = Settings::shared().defaultRate();
    const QString rateMessage = QStringLiteral("Filled in for this client's new projects. Leave empty for none.");
    QString typed = defaultRate > 0 ? fieldText(defaultRate) : QString();
    QString reason;
    double rate = 0;
    for (;;) {
        // A rate that does not read is asked again, with the reason and the text as typed.
        const std::optional<QString> rateText =
            promptText(QStringLiteral("Default hourly rate for ") + tidy,
                       reason.isEmpty() ? rateMessage : reason + QStringLiteral(". ") + rateMessage, typed,
                       QStringLiteral("Add Client"));
        if (!rateText) return std::nullopt;  // cancelled at the rate: nothing is created
        const AmountReading reading = readAmount(*rateText);
        if (reading.ok()) {
            rate = reading.value;
            break;
        }
        typed = *rateText;
        reason = reading.problem;
    }
    Store::WriteProblem problem = Store::WriteProblem::none;
    const std::optional<qint64> id = writeStore().addClient(tidy, rate, &problem);
    if (!id) {
        // Nothing was created: say why, so the name is not taken for added.
        AlertSpec spec;
        spec.style = AlertSpec::Style::warning;
        spec.title = QStringLiteral("Couldn't add “") + tidy + QStringLiteral("”");
        spec.message = Store::problemText(problem) + QLatin1Char('.');
        spec.buttons = {QStringLiteral("OK")};
        alert(spec);
        return std::nullopt;
    }
    model().refresh();
    for (const Client& client : writeStore().clients())
        if (client.id == *id) return client;
    return std::nullopt;
}

void AppController::showExtraPrompt(const QString& project, const std::optional<Extra>& extra) {
    if (adminPanel) closePanel(adminPanel);
    PromptPanel* panel = makePanel(adminPanel, extra ? QStringLiteral("Edit Extra") : QStringLiteral("Add Extra"));
    auto* form = new ExtraForm(project, extra, panel);
    QPointer<AppController> self(this);
    QPointer<ExtraForm> weakForm(form);
    QPointer<PromptPanel> weakPanel(panel);
    auto onSave = [self, weakForm, project] {
        if (self && weakForm) self->saveExtraValue(project, weakForm->extra());
    };
    auto onCancel = [self, weakPanel] {
        if (self && weakPanel) self->closePanel(weakPanel);
    };
    panel->setContentView(fixedHosting(new ExtraCostSheet(form, onSave, onCancel)));
    adminPanel = panel;
    present(panel);
}

bool AppController::saveExtraValue(const QString& project, const std::optional<Extra>& extra) {
    if (!extra) return false;
    if (refusedIn(adminPanel, writeStore().saveExtra(*extra))) return false;
    std::set<QString> expanded = model().expanded();
    expanded.insert(project);
    model().setExpanded(expanded);
    model().refresh();
    model().refreshInsights(true);
    if (adminPanel) closePanel(adminPanel);
    return true;
}
