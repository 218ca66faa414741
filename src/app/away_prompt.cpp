// The "Welcome back" question: opening it, its three answers and bringing it forward.

#include "app/app_controller.h"
#include "app/away_form.h"
#include "app/away_view.h"
#include "app/prompt_presenter.h"
#include "model/app_model.h"

#include <algorithm>

void AppController::showAwayPrompt(const QString& project, Category category, double start,
                                   double end) {
    if (awayPanel) closePanel(awayPanel);

    const double counted = AwayForm::countedToday(store, project, start, now());
    const double away = std::max(end - start, 0.0);
    // Keep and Count as Admin write only what was not counted meanwhile (a render that ran
    // while the user was away), split around it.
    const std::vector<std::pair<double, double>> spans = store.uncountedSpans(start, end);
    double uncounted = 0;
    for (const auto& [a, b] : spans) uncounted += b - a;
    // What covers the rest is named in the banner, so that it never reports time it did not add.
    const AwayAnswer::Covered covered = AwayAnswer::covered(store.segments(start, end), start, end, uncounted);
    auto writeSpans = [spans, start, end](AppController& c, const QString& project, Category category,
                                          const QString& note) {
        // A period the clock turned round would be written as negative time.
        if (!(end > start)) return false;
        bool wrote = true;
        for (const auto& [a, b] : spans)
            wrote &= c.store.addManual(project, category, a, b, note, 0, false, std::nullopt).has_value();
        return wrote;
    };

    PromptPanel* panel = makePanel(awayPanel, QStringLiteral("Welcome back"));
    auto* form = new AwayForm(project, category, start, end, counted, panel);
    model().setAwayHold(counted);

    QPointer<AppController> self(this);
    QPointer<PromptPanel> weakPanel(panel);
    QPointer<AwayForm> weakForm(form);

    // The steps every answer shares, around its own store write. A write that adds no row
    // says so in the banner instead of reporting the time as kept.
    // The banner is made after the write, from what the store then holds for today.
    auto answer = [self, weakPanel, project, away, counted](
                      const std::function<bool(AppController&)>& write,
                      const std::function<AwayAnswer::BannerText(AppController&)>& banner) {
        if (self) {
            self->model().setAwayHold(std::nullopt);
            bool saved = true;
            if (write) {
                saved = write(*self);
                self->model().refresh();
            }
            const AwayAnswer::BannerText shown =
                saved ? banner(*self) : AwayAnswer::notSavedBanner(project, away, counted);
            self->model().showBanner(shown.title, shown.body, !saved);
        }
        if (weakPanel) {
            if (self) self->closePanel(weakPanel);
            else weakPanel->close();
        }
    };

    auto today = [project, end](AppController& c) { return AwayForm::countedToday(c.store, project, end, c.now()); };
    auto onDiscard = [answer, project, away, counted, start] {
        answer({}, [&](AppController&) { return AwayAnswer::discardBanner(project, away, counted, start); });
    };
    auto onKeep = [answer, writeSpans, today, project, category, uncounted, covered, start, end] {
        answer([&](AppController& c) { return writeSpans(c, project, category, AwayAnswer::keepNote()); },
               [&](AppController& c) {
                   return AwayAnswer::keepBanner(project, category, uncounted, today(c), covered, start, end);
               });
    };
    auto onAdmin = [answer, writeSpans, today, weakForm, project, uncounted, covered, start, end] {
        const QString note = AwayAnswer::adminNote(weakForm ? weakForm->note() : QString());
        answer([&](AppController& c) { return writeSpans(c, project, Category::admin, note); },
               [&](AppController& c) {
                   return AwayAnswer::adminBanner(project, uncounted, today(c), covered, start, end);
               });
    };

    auto* view = new AwayPromptView(form, onDiscard, onKeep, onAdmin);
    panel->setContentView(fixedHosting(view));
    awayPanel = panel;
    // The tracker opens it by itself: it waits for a question the user has open.
    PromptPresenter::presentInTurn(*this, panel);
}

void AppController::bringAwayPromptToFront() {
    if (awayPanel && awayPanel->isVisible()) {
        activateIgnoringOtherApps();
        awayPanel->raise();
        awayPanel->activateWindow();
        awayPanel->show();
        return;
    }
    // Still waiting for its turn: the question it waits for comes forward, the hold stays.
    if (PromptPresenter::waitsInTurn(awayPanel)) {
        const QList<PromptPanel*> open = PromptPresenter::openPrompts(awayPanel);
        if (!open.isEmpty()) {
            activateIgnoringOtherApps();
            open.last()->raise();
            open.last()->activateWindow();
        }
        return;
    }
    model().setAwayHold(std::nullopt);
}
