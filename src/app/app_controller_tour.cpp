#include "app/app_controller.h"

#include "app/main_window.h"
#include "foundation/client_logos.h"
#include "foundation/logo_store.h"
#include "foundation/settings.h"
#include "model/app_model.h"
#include "onboarding/demo_data.h"

// Starting and ending the guided tour: the user's interface state is put aside, the model reads
// a freshly seeded demo store, and at the end everything is put back and the demo database is
// deleted. Only the model's store is swapped: the tracker keeps recording into the user's.

Store& AppController::writeStore() {
    return model().demo() && demoStore ? *demoStore : store;
}

bool AppController::refuseDuringTour(const QString& title) {
    if (!model().demo()) return false;
    AlertSpec spec;
    spec.style = AlertSpec::Style::informational;
    spec.title = title;
    spec.message = QStringLiteral("The tour shows demo data. Finish or skip the tour first, then try again.");
    spec.buttons = {QStringLiteral("OK")};
    alert(spec);
    return true;
}

namespace {

// Closes and deletes the panel a slot holds: a panel opened on one store never writes into the
// other after the tour starts or ends.
void dropPanel(QPointer<PromptPanel>& slot) {
    if (!slot) return;
    PromptPanel* panel = slot.data();
    slot = nullptr;
    panel->close();
    panel->deleteLater();
}

}  // namespace

void AppController::closeTourBoundaryWindows() {
    dropPanel(adminPanel);
    dropPanel(budgetPanel);
    std::vector<QString> open;
    for (const auto& [project, window] : noteWindows) open.push_back(project);
    for (const QString& project : open) closeNotesWindow(project);
}

void AppController::startTour() {
    AppModel& m = model();
    if (m.demo()) {
        m.tourGo(0);
        return;
    }
    setMode(Mode::full);
    closeTourBoundaryWindows();

    pausedBeforeTour = m.paused();
    tourSaved =
        TourSaved{m.section(),       m.period(),  m.expanded(), m.clientOpen(),  m.clientSel(), m.search(),
                  m.hideCompleted(), m.sidebar(), m.calView(),  m.calSelected(), m.calMonth()};
    demoStore = DemoData::makeStore(now(), options_.clock);

    ClientLogos::setDemo(true);
    LogoStore::shared().raise();

    m.setDemo(true);
    m.setStore(demoStore.get());

    m.setExpanded({});
    m.setClientOpen({});
    m.setClientSel(std::nullopt);
    m.setClientDetail(std::nullopt);
    m.setHideCompleted(false);
    // The demo's pause button starts from a counting demo, whatever the real tracker does.
    m.setPausedValue(false);
    m.setStatus(DemoData::status(*demoStore, now()));
    m.setSearch(QString());
    m.setPeriod(Period::all);
    if (m.sidebar() == SidebarMode::hidden) m.setSidebar(SidebarMode::icons);

    m.refresh();
    m.refreshInsights(true);
    clockTick();

    activateIgnoringOtherApps();
    if (window) {
        window->raise();
        window->activateWindow();
    }
    m.tourGo(0);
}

void AppController::endTour() {
    AppModel& m = model();
    if (!m.demo()) return;
    m.setTourStep(std::nullopt);
    m.setTourScroll(std::nullopt);
    m.tourScrolled = false;

    hideTourPanel();
    if (tourPanel) {
        QWidget* panel = tourPanel.data();
        tourPanel = nullptr;
        panel->close();
        panel->deleteLater();
    }
    closeMenuPanel();
    // Prompts and notes opened on the demo data go with it.
    closeTourBoundaryWindows();

    m.setDemo(false);
    m.setStore(&store);
    DemoData::discard(std::move(demoStore));

    ClientLogos::setDemo(false);
    LogoStore::shared().raise();

    if (tourSaved) {
        const TourSaved& s = *tourSaved;
        m.setExpanded(s.expanded);
        m.setClientOpen(s.clientOpen);
        m.setClientSel(s.clientSel);
        m.setClientDetail(std::nullopt);
        m.setHideCompleted(s.hideCompleted);
        m.setSection(s.section);
        if (m.sidebar() != s.sidebar) m.setSidebar(s.sidebar);
        m.setCalViewValue(s.calView);
        m.setCalSelected(s.calSelected);
        m.setCalMonth(s.calMonth);
        m.setSearch(s.search);
        m.setPeriod(s.period);
    }
    tourSaved.reset();

    m.setPausedValue(pausedBeforeTour);
    m.setStatus(lastRealStatus);
    m.refresh();
    m.refreshInsights(true);
    clockTick();

    // The time away that came during the tour is asked about now; the answers write to the
    // user's store, as they always do.
    if (heldAway) {
        const HeldAway held = *heldAway;
        heldAway.reset();
        if (Settings::shared().askAboutAway()) showAwayPrompt(held.project, held.category, held.start, held.end);
    }
}
