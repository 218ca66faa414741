// The "Welcome back" question: opening it, its three answers and bringing it forward.

#include "app/app_controller.h"
#include "app/away_form.h"
#include "app/away_view.h"
#include "model/app_model.h"

#include <algorithm>

void AppController::showAwayPrompt(const QString& project, Category category, double start,
                                   double end) {
    if (awayPanel) closePanel(awayPanel);

    const double counted = AwayForm::countedToday(store, project, start, now());
    const double away = std::max(end - start, 0.0);

    PromptPanel* panel = makePanel(awayPanel, QStringLiteral("Welcome back"));
    auto* form = new AwayForm(project, category, start, end, counted, panel);
    model().setAwayHold(counted);

    QPointer<AppController> self(this);
    QPointer<PromptPanel> weakPanel(panel);
    QPointer<AwayForm> weakForm(form);

    // The steps every answer shares, around its own store write. A write that adds no row
    // says so in the banner instead of reporting the time as kept.
    auto answer = [self, weakPanel, project, away, counted](
                      const std::function<bool(AppController&)>& write,
                      const AwayAnswer::BannerText& banner) {
        if (self) {
            self->model().setAwayHold(std::nullopt);
            bool saved = true;
            if (write) {
                saved = write(*self);
                self->model().refresh();
            }
            const AwayAnswer::BannerText shown =
                saved ? banner : AwayAnswer::notSavedBanner(project, away, counted);
            self->model().showBanner(shown.title, shown.body, !saved);
        }
        if (weakPanel) {
            if (self) self->closePanel(weakPanel);
            else weakPanel->close();
        }
    };

    auto onDiscard = [answer, project, away, counted, start] {
        answer({}, AwayAnswer::discardBanner(project, away, counted, start));
    };
    auto onKeep = [answer, project, category, start, end, away, counted] {
        answer(
            [&](AppController& c) {
                // A period the clock turned round would be written as negative time.
                if (!(end > start)) return false;
                return c.store
                    .addManual(project, category, start, end, AwayAnswer::keepNote(), 0, false,
                               std::nullopt)
                    .has_value();
            },
            AwayAnswer::keepBanner(project, category, away, counted));
    };
    auto onAdmin = [answer, weakForm, project, start, end, away, counted] {
        const QString note = AwayAnswer::adminNote(weakForm ? weakForm->note() : QString());
        answer(
            [&](AppController& c) {
                if (!(end > start)) return false;
                return c.store
                    .addManual(project, Category::admin, start, end, note, 0, false, std::nullopt)
                    .has_value();
            },
            AwayAnswer::adminBanner(project, away, counted));
    };

    auto* view = new AwayPromptView(form, onDiscard, onKeep, onAdmin);
    panel->setContentView(fixedHosting(view));
    awayPanel = panel;
    present(panel);
}

void AppController::bringAwayPromptToFront() {
    if (awayPanel && awayPanel->isVisible()) {
        activateIgnoringOtherApps();
        awayPanel->raise();
        awayPanel->activateWindow();
        awayPanel->show();
        return;
    }
    model().setAwayHold(std::nullopt);
}
