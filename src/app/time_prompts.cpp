// Adding time by hand and starting or moving a revision: the prefill, the project list and
// what each save writes.

#include "app/app_controller.h"
#include "foundation/local_calendar.h"
#include "foundation/names.h"
#include "foundation/settings.h"
#include "model/app_model.h"
#include "ui/sheets/add_time_sheet.h"
#include "ui/sheets/manual_time_form.h"
#include "ui/sheets/revision_form.h"
#include "ui/sheets/revision_sheet.h"

#include <algorithm>

// What the add-time sheet hands to its save.
static AppController::ManualTimeValues manualTimeValues(const ManualTimeForm& f) {
    // Everything is copied out of the form, so saveManualTime can close the panel without reading
    // the form again.
    AppController::ManualTimeValues v;
    v.project = f.project();
    v.category = f.category();
    v.newProjects = f.newProjects;
    v.startDate = f.startDate();
    if (const std::optional<Client> c = f.retainerClient()) v.retainerClient = c->id;
    v.outOfScope = f.outOfScope();
    // A rate left as the project had it is not written back into the project's phase.
    v.rateLocked = f.rateLocked() || !f.changesPhase();
    v.rateValue = f.rateValue();
    v.byDay = f.byDay();
    v.isMultiDay = f.isMultiDay();
    for (const ManualTimeForm::Span& s : f.daySegments()) v.daySegments.push_back({s.start, s.end, s.days});
    v.seconds = f.seconds();
    v.billedDays = f.billedDays();
    v.note = f.note();
    v.canSave = f.canSave();
    return v;
}

// Works out what the sheet starts with. It only reads the store and the model, so nothing is
// written before the user saves.
AppController::ManualTimePrefill AppController::manualTimePrefill(const QString& project,
                                                                  Category category,
                                                                  std::optional<double> date,
                                                                  std::optional<double> start) {
    ManualTimePrefill out;
    // A given start outranks the date, and openManualTime hands that start to the form itself.
    // Otherwise the date is cut to the start of its day, and a day that begins after now is
    // dropped: at noon, this evening still gives today, while tomorrow gives no date.
    if (!start && date) {
        const double day = LocalCalendar::startOfDay(*date);
        if (day <= now()) out.date = day;
    }
    QStringList names = writeStore().projectNames();
    // The project asked for is offered even when the store does not list it yet.
    if (!project.isEmpty() && !names.contains(project)) names.append(project);
    const std::map<QString, double> last = writeStore().lastEdited();
    auto lastOf = [&last](const QString& name) {
        const auto it = last.find(name);
        return it == last.end() ? 0.0 : it->second;
    };
    // Latest edited first. A project without an edit time counts as 0 and goes last, and the
    // stable sort keeps equal ones in the store's order: A at 50, B without a time and C at 90
    // come out as C, A, B.
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return lastOf(a) > lastOf(b);
    });
    out.allProjects = names;
    if (!project.isEmpty()) out.project = project;
    // An entry with a known start gets one hour to begin with, except filming in a project that
    // films by the day, where no duration is filled in.
    if (start) {
        const bool filmingByDay = category == Category::filming && model().filmsByDay(project);
        if (!filmingByDay) out.duration = QStringLiteral("1:00");
    }
    return out;
}

// Builds the add-time panel for every way in: the prefill first, then the form, then the view with
// its callbacks. An admin panel that is still open is closed first, because adminPanel holds one
// at a time.
void AppController::openManualTime(const QString& project, Category category,
                                   std::optional<double> date, std::optional<double> start) {
    if (adminPanel) closePanel(adminPanel);
    const ManualTimePrefill fill = manualTimePrefill(project, category, date, start);
    PromptPanel* panel = makePanel(adminPanel, QStringLiteral("Add Time"));
    // The callbacks hold guarded pointers and check them on each call, since the controller, form
    // or panel may be gone by then.
    QPointer<AppController> self(this);
    auto lookup = [self](const QString& name) -> std::optional<ProjectInfo> {
        return self ? self->writeStore().projectInfo(name) : std::nullopt;
    };
    auto* form = new ManualTimeForm(QString(), category, lookup, true, start, panel);
    if (fill.date) form->setDate(*fill.date);
    form->setClients(writeStore().clients());
    form->setAllProjects(fill.allProjects);
    form->ignored = writeStore().ignoredProjects();
    if (fill.project) form->setProject(*fill.project);
    if (fill.duration) form->setDuration(*fill.duration);

    QPointer<ManualTimeForm> weakForm(form);
    QPointer<PromptPanel> weakPanel(panel);
    auto onSave = [self, weakForm] {
        // canSave is asked again at the moment of saving, and its answer also travels in the
        // values, where saveManualTime checks it.
        if (self && weakForm && weakForm->canSave()) self->saveManualTime(manualTimeValues(*weakForm));
    };
    auto onCancel = [self, weakPanel] {
        if (self && weakPanel) self->closePanel(weakPanel);
    };
    auto onNewProject = [self, weakForm, weakPanel] {
        if (!self) return;
        const std::optional<QString> name = self->askNewProjectName();
        // The form is checked only after the prompt has returned, as it may have gone away while
        // the name was being typed. No name ends the step without a message.
        if (!name || !weakForm) return;
        if (const Names::Problem problem = weakForm->addNewProject(*name); problem != Names::Problem::none) {
            AlertSpec spec;
            spec.style = AlertSpec::Style::warning;
            spec.title = QStringLiteral("Couldn't add \u201C") + Names::tidy(*name) + QStringLiteral("\u201D");
            spec.message = Names::problemText(problem);
            spec.buttons = {QStringLiteral("OK")};
            self->alert(spec);
        }
        // The panel comes back to the front whether the name was added or refused.
        if (weakPanel) {
            weakPanel->raise();
            weakPanel->activateWindow();
        }
    };
    auto* view = new AddTimeSheet(form, onSave, onCancel, onNewProject);
    panel->setContentView(fixedHosting(view));
    QPointer<AddTimeSheet> weakView(view);
    // When the view's fitting size changes, its fixed size is set anew before the panel is fitted
    // around it. The panel is the connection's context, so the connection ends with it.
    connect(view, &AddTimeSheet::fittingSizeChanged, panel, [self, weakPanel, weakView] {
        if (!self || !weakPanel || !weakView) return;
        self->fixedHosting(weakView);
        self->fitToContent(weakPanel);
    });
    adminPanel = panel;
    present(panel);
}

// Needs a live project; without one the command does nothing.
void AppController::menuAdmin() {
    const std::optional<QString> live = model().status().project;
    if (!live) return;
    openManualTime(*live, Category::admin, std::nullopt, std::nullopt);
}

void AppController::showManualTimePrompt(const QString& project, Category category,
                                         std::optional<double> date, std::optional<double> start) {
    openManualTime(project, category, date, start);
}

// Passes a day but no start, so the date goes through the prefill's check and a day still to come
// is left out.
void AppController::showDayEntryPrompt(double date, const QString& project) {
    openManualTime(project, Category::filming, date, std::nullopt);
}

std::optional<QString> AppController::askNewProjectName() {
    return promptText(
        QStringLiteral("New project"),
        QStringLiteral("Give it a working name, such as \u201CHarbour Films \u2013 Spring shoot\u201D.\n\n"
                       "Give the Resolve project exactly this name later and tracking continues in "
                       "it. Or use \"Merge Into\u2026\" on the project's card to move this time "
                       "into another project."),
        QString(), QStringLiteral("Create"));
}

// Writes in order: a newly typed project, the phase rate, then the time entries. True means that
// something was written and no problem was reported; only then is the panel closed. False leaves
// the panel open.
bool AppController::saveManualTime(const ManualTimeValues& v) {
    if (!v.canSave) return false;
    const QString& project = v.project;
    const Category category = v.category;
    // The multi-day flag counts for filming alone; in other categories it is ignored and the
    // single entry is used.
    const bool multiDay = category == Category::filming && v.isMultiDay;
    // A single entry without a usable duration writes nothing at all: no new project, no
    // phase rate.
    if (!multiDay && (!v.seconds || *v.seconds < 1)) return false;
    if (multiDay && v.daySegments.empty()) return false;
    // Only a name typed in this sheet is created. It has to exist before the phases and entries
    // that refer to it, and a refusal stops the save here.
    if (const auto typed = v.newProjects.find(project); typed != v.newProjects.end())
        if (refusedIn(adminPanel, writeStore().createProject(project, typed->second))) return false;

    bool ownRate = false;
    const bool phaseRate = category == Category::preprod || category == Category::filming;
    // The typed rate goes into the project's phase only for pre-production or filming, when it is
    // not locked and no retainer client is involved. With a retainer client the phases stay
    // untouched.
    if (phaseRate && !v.rateLocked && !v.retainerClient) {
        const std::optional<ProjectInfo> info = writeStore().projectInfo(project);
        PhaseQuote phases = info ? info->phases : PhaseQuote();
        // Kept for comparison, so that setPhases is called only when something differs.
        const PhaseQuote stored = phases;
        if (category == Category::preprod) {
            phases.preOn = true;
            phases.preRate = v.rateValue;
        } else {
            phases.filmOn = true;
            phases.filmByDay = v.byDay;
            phases.filmRate = v.rateValue;
            // The tour's demo entries leave the real preferences alone.
            if (!model().demo()) {
                Settings& settings = Settings::shared();
                settings.setLastFilmByDay(v.byDay);
                // A rate of 0 does not replace the remembered one. Day and hour rates are
                // remembered apart, so saving 900 by the day leaves the last hourly rate alone.
                if (v.rateValue > 0) {
                    if (v.byDay) settings.setLastFilmDayRate(v.rateValue);
                    else settings.setLastFilmHourRate(v.rateValue);
                }
            }
        }
        // A phase already on with this rate and unit is left as it stands: saving time never
        // rewrites what the sheet did not change.
        if (phases != stored && refusedIn(adminPanel, writeStore().setPhases(project, phases))) return false;
    } else if (v.retainerClient) {
        // Out-of-scope work for a retainer client carries the typed rate on the entry itself; work
        // within scope is passed on with rate 0.
        ownRate = v.outOfScope;
    }

    // The by-day choice has no effect outside filming, even if the form still holds it.
    const bool byDay = category == Category::filming && v.byDay;
    const QString note = v.note.trimmed();
    const double rate = ownRate ? v.rateValue : 0;
    bool wrote = false;
    Store::WriteProblem problem = Store::WriteProblem::none;
    // Filming days billed by the day are stored as such also at the project's rate: the store
    // counts a day's billed days only on rows marked by the day.
    if (multiDay) {
        for (const ManualTimeValues::Day& day : v.daySegments) {
            // One entry per segment, and wrote becomes true as soon as one succeeds. If the second
            // of three reports a problem, the loop ends with wrote true and the problem set, the
            // third is not tried, and the save still counts as failed below.
            wrote |= writeStore()
                         .addManual(project, Category::filming, day.start, day.end, note, rate, byDay,
                                    byDay ? day.days : std::nullopt, &problem)
                         .has_value();
            if (problem != Store::WriteProblem::none) break;
        }
    } else {
        // The end is the start plus the duration: 5400 seconds from 1000 gives 6400. Dereferencing
        // seconds is allowed because the check near the top returned for a missing or too short
        // duration.
        wrote = writeStore()
                    .addManual(project, category, v.startDate, v.startDate + double(*v.seconds), note, rate, byDay,
                               byDay ? v.billedDays : std::nullopt, &problem)
                    .has_value();
    }
    // Not everything reached the database: the panel stays open with what was typed and why.
    if (refusedIn(adminPanel, problem) || !wrote) {
        // Refreshed on failure too, since a new project, a rate or some of the days may already be
        // stored.
        model().refresh();
        return false;
    }
    // The project is added to the expanded ones before the refresh, so the new entry's project is
    // open in the list; those already expanded stay so.
    std::set<QString> expanded = model().expanded();
    expanded.insert(project);
    model().setExpanded(expanded);
    model().refresh();
    if (adminPanel) closePanel(adminPanel);
    return true;
}

// One sheet for two jobs: with a revision ID it moves that revision's start, without one it starts
// a new revision.
void AppController::showRevisionSheet(const QString& project, std::optional<qint64> revisionID) {
    if (adminPanel) closePanel(adminPanel);
    PromptPanel* panel =
        makePanel(adminPanel, revisionID ? QStringLiteral("Move Start") : QStringLiteral("Start Revision"));
    auto* form = new RevisionForm(project, revisionID, writeStore(), panel);
    QPointer<AppController> self(this);
    QPointer<RevisionForm> weakForm(form);
    QPointer<PromptPanel> weakPanel(panel);
    auto onSave = [self, weakForm, project] {
        if (!self || !weakForm) return;
        // Both answers are read before saveRevision runs, because a successful save closes the
        // panel the form belongs to.
        const bool isNew = !weakForm->isMove();
        const bool startsNow = weakForm->mode() == RevisionStartMode::now;
        Store::WriteProblem problem = Store::WriteProblem::none;
        // The form's save is passed on as a function so that saveRevision can split the running
        // segment first. It is called before saveRevision returns, which is why problem can be
        // captured by reference.
        const bool saved = self->saveRevision(project, isNew, startsNow, [&problem, weakForm] {
            return weakForm && weakForm->save(&problem);
        });
        // A failed save has two outcomes: a store problem is reported by refusedIn, and a failure
        // without one falls through to the alert below.
        if (saved || self->refusedIn(self->adminPanel, problem)) return;
        // The revision went away while the sheet was open: say so rather than look saved.
        AlertSpec spec;
        spec.style = AlertSpec::Style::warning;
        spec.title = isNew ? QStringLiteral("Couldn't start the revision") : QStringLiteral("Couldn't move the start");
        spec.message = QStringLiteral("The revision was changed or removed meanwhile. Nothing was moved.");
        spec.buttons = {QStringLiteral("OK")};
        self->alert(spec);
    };
    auto onCancel = [self, weakPanel] {
        if (self && weakPanel) self->closePanel(weakPanel);
    };
    auto* view = new RevisionSheet(form, onSave, onCancel);
    panel->setContentView(fixedHosting(view));
    QPointer<RevisionSheet> weakView(view);
    connect(view, &RevisionSheet::fittingSizeChanged, panel, [self, weakPanel, weakView] {
        if (!self || !weakPanel || !weakView) return;
        self->fixedHosting(weakView);
        self->fitToContent(weakPanel);
    });
    adminPanel = panel;
    present(panel);
}

// The order matters: a new revision that starts now first splits the running segment, then save
// runs, and only a success tells the model and closes the panel.
bool AppController::saveRevision(const QString& project, bool isNew, bool startsNow,
                                 const std::function<bool()>& save) {
    // The tour's revision goes to the demo data: the user's running segment is not split.
    if (isNew && startsNow && !model().demo()) tracker().splitNow(QStringLiteral("revision"));
    // An empty function counts as a failed save, and the panel stays open.
    if (!save || !save()) return false;
    model().revisionSaved(project);
    if (adminPanel) closePanel(adminPanel);
    return true;
}
