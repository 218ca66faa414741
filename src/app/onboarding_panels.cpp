// The welcome panel, the "Set up DaVinci Resolve" panel and the readiness check behind both.

#include "app/app_controller.h"
#include "foundation/settings.h"
#include "model/app_model.h"
#include "onboarding/intro_view.h"
#include "onboarding/welcome_card.h"

#include <QPointer>

#include <memory>

// Judges readiness from two inputs taken at call time: the Resolve instance found now, if there is
// one, and the model's current status. A finder supplied in the options replaces the built-in
// scan.
ResolveCheck AppController::resolveCheck() {
    std::function<std::optional<ResolveInstance>()> find = options_.trackerEnvironment.findResolve;
    if (!find) {
        // The same scan the tracker makes; polls close together share it.
        static const auto locator = std::make_shared<LinuxResolveLocator>();
        find = [] { return locator->find(); };
    }
    return ResolveReadiness::check(find(), model().status());
}

// Raises the welcome panel if it is already open, so a second call builds nothing.
void AppController::showOnboarding() {
    if (bringToFront(onboardingWindow)) return;
    PromptPanel* panel = makePanel(onboardingWindow, QStringLiteral("Welcome"));
    QPointer<AppController> self(this);
    QPointer<PromptPanel> weakPanel(panel);
    // Does nothing once the panel is gone; with the controller gone, the panel closes itself
    // directly.
    auto closeIt = [self, weakPanel] {
        if (!weakPanel) return;
        if (self)
            self->closePanel(weakPanel);
        else
            weakPanel->close();
    };
    WelcomeActions actions;
    actions.check = [self] { return self ? self->resolveCheck() : ResolveCheck(); };
    actions.onTour = [self, closeIt] {
        Settings::shared().setOnboarded(true);
        closeIt();
        if (self) self->startTour();
    };
    actions.onSkip = [closeIt] {
        Settings::shared().setOnboarded(true);
        closeIt();
    };
    // Unlike the tour and skip answers, this one leaves the onboarded setting untouched.
    actions.onSetUp = [self, closeIt] {
        closeIt();
        if (self) self->showResolveSetup();
    };
    panel->setContentView(fixedHosting(new WelcomeCard(actions)));
    // Stored so that the next call's bringToFront has this panel to find.
    onboardingWindow = panel;
    delegateWindow(panel);
    present(panel);
}

void AppController::showResolveSetup() {
    if (bringToFront(setupWindow)) return;
    PromptPanel* panel = makePanel(setupWindow, QStringLiteral("Set up DaVinci Resolve"));
    QPointer<AppController> self(this);
    // Reads setupWindow when called instead of capturing the panel, because the view needs this
    // callback before setupWindow is assigned below.
    auto closeSetup = [self] {
        if (self && self->setupWindow) self->closePanel(self->setupWindow);
    };
    auto* view = new IntroView(
        &model(), [self] { return self ? self->resolveCheck() : ResolveCheck(); }, closeSetup,
        [self, closeSetup] {
            // The setup panel closes before the tour starts.
            closeSetup();
            if (self) self->startTour();
        });
    panel->setContentView(fixedHosting(view));
    setupWindow = panel;
    delegateWindow(panel);
    present(panel);
}
