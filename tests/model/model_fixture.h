/*
 * Gives the model tests their common starting state and a way to watch what the model does. A test
 * acts on the model; requests to the controller end up as text in the fake's call list, delayed
 * work waits in a queue until the test runs it, and change signals are counted. Store and model
 * read the same clock variable, so assigning to it moves time for both. Preferences are global, so
 * they are reset before the model is built and again after the test.
 */
#pragma once

// A model on a real store in a fresh folder, with an injected clock and a fake
// controller that records what it was asked and answers questions as told.

#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "model/app_model.h"
#include "store/store.h"
#include "test_env.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// An extra cost of `amount` on the project, dated `date`.
inline Extra extraOf(const QString& project, double amount, double date) {
    Extra e;
    e.project = project;
    e.amount = amount;
    e.date = date;
    return e;
}

// The controller as the model sees it: every hook logs "name(args)" into `calls`.
struct FakeController {
    // Held by shared pointer so that a test can reset it and run the model with no controller.
    std::shared_ptr<AppControllerHooks> hooks = std::make_shared<AppControllerHooks>();
    QStringList calls;
    bool confirmAnswer = true;
    // Empty means the user cancelled, which differs from an answer of empty text. The value stays
    // until a test changes it, so successive prompts get the same answer.
    std::optional<QString> promptAnswer;
    struct Question {
        QString title, message, defaultValue, ok;
    };
    std::vector<Question> questions;
    // Keeps the whole summary, since the logged line has only the project, the level and the test
    // mark.
    struct BudgetNotice {
        QString project;
        int level = 0;
        BudgetSummary budget;
    };
    std::vector<BudgetNotice> budgetNotices;

    FakeController() {
        // The hooks capture this, so a copied fake would share them and they would go on logging
        // into the original.
        AppControllerHooks& h = *hooks;
        h.trackerSetPaused = [this](bool p) { log("trackerSetPaused", p ? "true" : "false"); };
        h.trackerResumeNow = [this] { log("trackerResumeNow"); };
        h.trackerRemoveFromSession = [this](const QString& p) { log("trackerRemoveFromSession", p); };
        h.trackerSplitNow = [this](const QString& r) { log("trackerSplitNow", r); };
        // The trailing callback is left unnamed and is never run here. A test notice for P at
        // level 80 logs "notifyBudget(P,80,test)".
        h.notifyBudget = [this](const QString& p, int level, const BudgetSummary& b, bool test,
                                std::function<void()>) {
            budgetNotices.push_back({p, level, b});
            log("notifyBudget", p + "," + QString::number(level) + (test ? ",test" : ""));
        };
        h.statusChanged = [this] { log("statusChanged"); };
        h.bringAwayPromptToFront = [this] { log("bringAwayPromptToFront"); };
        h.setMode = [this](Mode m) { log("setMode", rawValue(m)); };
        h.applyPin = [this] { log("applyPin"); };
        h.sidebarChanged = [this](SidebarMode a, SidebarMode b) {
            log("sidebarChanged", rawValue(a) + "," + rawValue(b));
        };
        // Times are printed with 'f' and no decimals, because the default format keeps six digits
        // and would turn a large number of seconds into an exponent.
        h.showManualTimePrompt = [this](const QString& p, Category c, std::optional<double> d,
                                        std::optional<double> s) {
            log("showManualTimePrompt", p + "," + rawValue(c) + "," +
                                            (d ? QString::number(*d, 'f', 0) : "none") + "," +
                                            (s ? QString::number(*s, 'f', 0) : "none"));
        };
        h.showDayEntryPrompt = [this](double d, const QString& p) {
            log("showDayEntryPrompt", QString::number(d, 'f', 0) + "," + p);
        };
        h.showExtraPrompt = [this](const QString& p, const std::optional<Extra>& e) {
            log("showExtraPrompt", p + "," + (e ? QString::number(e->id) : "none"));
        };
        h.showRevisionSheet = [this](const QString& p, std::optional<qint64> id) {
            log("showRevisionSheet", p + "," + (id ? QString::number(*id) : "none"));
        };
        h.showBudgetPrompt = [this](const QString& p, bool isNew, bool creating) {
            log("showBudgetPrompt", p + "," + (isNew ? "new" : "old") + "," + (creating ? "creating" : "-"));
        };
        h.openNotes = [this](const QString& p) { log("openNotes", p); };
        h.exportCSV = [this](const QString& p) { log("exportCSV", p); };
        h.removeProjectInteractive = [this](const QString& p) { log("removeProjectInteractive", p); };
        h.mergeProjectInteractive = [this](const QString& p) { log("mergeProjectInteractive", p); };
        // The question is stored before the answer is given, so its wording can be checked after a
        // refusal too.
        h.confirm = [this](const QString& t, const QString& m, const QString& ok) {
            questions.push_back({t, m, {}, ok});
            log("confirm", t);
            return confirmAnswer;
        };
        h.promptText = [this](const QString& t, const QString& m, const QString& d, const QString& ok) {
            questions.push_back({t, m, d, ok});
            log("promptText", t);
            return promptAnswer;
        };
    }

    void log(const char* name, const QString& args = {}) {
        calls << QString::fromLatin1(name) + "(" + args + ")";
    }
    // The opening bracket is part of the match, so counting "showBudget" doesn't pick up
    // "showBudgetPrompt".
    int count(const char* name) const {
        int n = 0;
        for (const QString& c : calls)
            if (c.startsWith(QString::fromLatin1(name) + "(")) ++n;
        return n;
    }
};

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::shared().resetForTesting();
        const QString dir = TestEnv::freshDir(QStringLiteral("model"));
        store = std::make_unique<Store>(dir + QStringLiteral("/test.db"));
        clock = at(2026, 3, 18, 12);  // a Wednesday
        // Reads the member on each call rather than a copy, so a test can move time on with a
        // plain assignment.
        store->setClock([this] { return clock; });
        makeModel();
    }

    void TearDown() override { Settings::shared().resetForTesting(); }

    // A new model on the store (after preferences were written), wired to the fake.
    void makeModel() {
        // Replaces any earlier model, but the call list, the queue and the change count carry on
        // from before.
        model = std::make_unique<AppModel>(store.get(), [this] { return clock; });
        // Nothing runs by itself: work is kept with its delay, and a test decides when and in
        // which order to call it.
        model->setScheduler([this](double secs, std::function<void()> work) {
            scheduled.push_back({secs, std::move(work)});
        });
        model->setController(fake.hooks);
        // Connected last, so changes signalled during the wiring aren't counted.
        QObject::connect(model.get(), &AppModel::changed, [this] { ++changes; });
    }

    // Local wall time in the test's time zone.
    static double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return LocalCalendar::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
    }

    // A tracked segment of `secs` seconds beginning at `start`.
    void seg(const QString& project, Category c, double start, double secs) {
        store->insertSegment(project, c, start, start + secs);
    }

    // The live status of `project` (active in Editing), seen this session since `since`.
    void goLive(const QString& project, std::optional<double> since = std::nullopt,
                TrackState state = TrackState::active) {
        TrackerStatus s;
        s.state = state;
        s.project = project;
        // Only an active status carries a category, while the message is "Editing" in any state;
        // tests use that to see whether the model replaced it.
        s.category = state == TrackState::active ? std::optional<Category>(Category::editing)
                                                 : std::nullopt;
        s.message = QStringLiteral("Editing");
        s.at = clock;
        // Without a start time the project is live but not listed in the session, and the new
        // status replaces any session set earlier.
        if (since) s.session[project] = *since;
        model->setStatus(s);
    }

    // Returns null when no row has the name. The pointer leads into the model's rows, so fetch it
    // again after a refresh.
    const ProjectRow* row(const QString& name) const {
        for (const ProjectRow& r : model->rows())
            if (r.name == name) return &r;
        return nullptr;
    }

    // Keeps the model's order, so comparing the list checks sorting as well as content.
    QStringList rowNames() const {
        QStringList out;
        for (const ProjectRow& r : model->rows()) out << r.name;
        return out;
    }

    // Runs the scheduled callbacks (those due within `secs`).
    void runScheduled() {
        // The queue is emptied first, so work that schedules more adds to a fresh list instead of
        // the one being walked. Every waiting callback runs, whatever its delay.
        auto pending = std::move(scheduled);
        scheduled.clear();
        for (auto& [secs, work] : pending) work();
    }

    double clock = 0;
    // Declared before the model, which gets a raw pointer to it, so that the model is destroyed
    // first.
    std::unique_ptr<Store> store;
    std::unique_ptr<AppModel> model;
    FakeController fake;
    int changes = 0;
    std::vector<std::pair<double, std::function<void()>>> scheduled;
};
