// The client editor: its linked projects, its save and deleting a client.

#include "app/app_controller.h"
#include "app/text_input.h"
#include "foundation/client_logos.h"
#include "model/app_model.h"

#include <algorithm>

std::vector<std::pair<QString, double>> AppController::clientProjects(qint64 clientID) {
    std::vector<std::pair<QString, double>> out;
    const double to = now() + 1;
    for (const QString& name : store.projectNames()) {
        const std::optional<ProjectInfo> info = store.projectInfo(name);
        if (!info || !info->clientID || *info->clientID != clientID) continue;
        double seconds = 0;
        for (const auto& [category, s] : store.projectTotals(name, 0, to)) seconds += s;
        out.emplace_back(name, seconds);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

void AppController::showClientEditor(std::optional<qint64> clientID) {
    if (clientID) {
        const auto clients = store.clients();
        const bool known = std::any_of(clients.begin(), clients.end(),
                                       [&](const Client& c) { return c.id == *clientID; });
        if (!known) return;
    }
    // The client editor sheet is hosted here once it exists, with clientProjects for an
    // existing client; its save action is saveClient and its delete deleteClientInteractive.
    if (adminPanel) closePanel(adminPanel);
}

void AppController::saveClient(std::optional<qint64> clientID, const ClientValues& v) {
    const QString name = TextInput::trimBlanks(v.name);
    std::optional<qint64> id = clientID;
    if (!id) id = store.addClient(name, v.rateValue);
    if (id) {
        store.updateClient(*id, name, v.rateValue, v.shoot);
        store.setRetainer(*id, v.retainer);
        for (const QString& project : store.projectNames()) {
            const std::optional<ProjectInfo> info = store.projectInfo(project);
            if (info && info->clientID && *info->clientID == *id) model().rechargeShootDays(project);
        }
        if (v.logoChanged && v.writeLogo) v.writeLogo(*id);
    }
    model().refresh();
    model().refreshInsights(true);
    if (adminPanel) closePanel(adminPanel);
}

bool AppController::deleteClientInteractive(qint64 id) {
    std::optional<Client> client;
    for (const Client& c : store.clients())
        if (c.id == id) client = c;
    if (!client) return false;
    if (!confirmDestructive(QStringLiteral("Delete ") + client->name + QStringLiteral("?"),
                            QStringLiteral("Its projects and their time stay; they just won't have "
                                           "a client anymore."),
                            QStringLiteral("Delete")))
        return false;
    store.deleteClient(id);
    ClientLogos::save(id, std::nullopt, std::nullopt, std::nullopt);
    if (model().clientSel() == id) model().setClientSel(std::nullopt);
    model().refresh();
    model().refreshInsights(true);
    return true;
}

void AppController::addClientInteractive() { showClientEditor(std::nullopt); }

void AppController::editClientInteractive(qint64 id) { showClientEditor(id); }
