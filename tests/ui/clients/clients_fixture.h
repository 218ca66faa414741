#pragma once

// The controller on a temporary store with the Clients page's section shown: what the
// clients figures and project details tests build their data with.

#include "test_away_fixture.h"

#include "clients_shots.h"

class ClientsFixture : public PromptsControllerTest {
  protected:
    void seg(const QString& project, Category c, double start, double secs) {
        store().insertSegment(project, c, start, start + secs);
    }
    // The figures of all time on the Clients page.
    void showClients() {
        model().refresh();
        model().setClientScope(ClientScope::all);
        model().setSection(AppSection::clients);
    }
    static void settle() { ClientsShots::settle(); }
};
