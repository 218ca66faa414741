// The client editor: its linked projects, its save and deleting a client.

#include "app/app_controller.h"
#include "foundation/client_logos.h"
#include "foundation/names.h"
#include "model/app_model.h"
#include "ui/clients/client_edit_view.h"
#include "ui/clients/retainer_form.h"

#include <algorithm>

namespace {

// What the save writes, read from the editor's form.
AppController::ClientValues clientValues(RetainerForm& f) {
    AppController::ClientValues v;
    v.name = f.name();
    v.rateValue = f.rateValue();
    v.shoot = f.shoot();
    v.retainer = f.retainer();
    v.logoChanged = f.logoChanged();
    const std::optional<QImage> logo = f.logo();
    const std::optional<QImage> original = f.original;
    const LogoFrame frame = f.frame;
    // The logo, its original and the frame are captured by value, so the write does not need the
    // form any more. The id comes in as an argument because a new client has none until the store
    // has saved it.
    v.writeLogo = [logo, original, frame](qint64 id) { ClientLogos::save(id, logo, original, frame); };
    return v;
}

}  // namespace

// Compares by Names::key and returns the first match. `except` leaves out the client being edited,
// so saving it under its own name is no clash; without it every client is compared.
std::optional<Client> AppController::sameNamedClient(const QString& name, std::optional<qint64> except) {
    const QString key = Names::key(name);
    for (const Client& c : writeStore().clients())
        if ((!except || c.id != *except) && Names::key(c.name) == key) return c;
    return std::nullopt;
}

void AppController::alertClientNameTaken(const QString& existing) {
    AlertSpec spec;
    spec.style = AlertSpec::Style::warning;
    spec.title = QStringLiteral("A client named \u201C") + existing + QStringLiteral("\u201D exists already");
    spec.message = QStringLiteral("Pick another name, or edit that client instead.");
    spec.buttons = {QStringLiteral("OK")};
    alert(spec);
}

std::vector<std::pair<QString, double>> AppController::clientProjects(qint64 clientID) {
    std::vector<std::pair<QString, double>> out;
    // The totals run from 0 to one second past the present, so they span the whole history and not
    // just today.
    const double to = now() + 1;
    for (const QString& name : writeStore().projectNames()) {
        const std::optional<ProjectInfo> info = writeStore().projectInfo(name);
        // Projects the store has no info for, and those with no client or another one, are left
        // out.
        if (!info || !info->clientID || *info->clientID != clientID) continue;
        double seconds = 0;
        // All categories are added up here, unlike AwayForm::countedToday, which takes only
        // post-production.
        for (const auto& [category, s] : writeStore().projectTotals(name, 0, to)) seconds += s;
        out.emplace_back(name, seconds);
    }
    // Most time first. The stable sort keeps projects with equal totals in the order the store
    // listed them.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

// Without an id the editor opens for a new client. The form is a child of the panel and goes away
// with it, so the callbacks below hold weak pointers and check them on each call.
void AppController::showClientEditor(std::optional<qint64> clientID) {
    std::optional<Client> client;
    if (clientID) {
        for (const Client& c : writeStore().clients())
            if (c.id == *clientID) client = c;
        // An id that no longer exists opens nothing. This comes before the closing below, so a
        // panel that is already open then stays.
        if (!client) return;
    }
    // adminPanel holds one panel at a time, so the old one has to be closed before the new one
    // takes its place.
    if (adminPanel) closePanel(adminPanel);
    PromptPanel* panel = makePanel(adminPanel, client ? QStringLiteral("Client") : QStringLiteral("New Client"));
    auto* form = new RetainerForm(client, panel);
    form->clock = [self = QPointer<AppController>(this)] { return self ? self->now() : 0.0; };
    if (client) form->projects = clientProjects(client->id);
    QPointer<AppController> self(this);
    QPointer<RetainerForm> weakForm(form);
    QPointer<PromptPanel> weakPanel(panel);
    auto onSave = [self, weakForm, clientID] {
        // The panel is not closed here: saveClient closes it when it is done. When it refuses the
        // name or the write, it returns earlier and the editor stays open with what was typed.
        if (!self || !weakForm || !weakForm->canSave()) return;
        self->saveClient(clientID, clientValues(*weakForm));
    };
    auto onCancel = [self, weakPanel] {
        if (self && weakPanel) self->closePanel(weakPanel);
    };
    std::optional<std::function<void()>> onDelete;
    // A new client has nothing to delete, so the view then gets no delete action at all.
    if (clientID)
        onDelete = [self, weakPanel, id = *clientID] {
            // The order of the tests matters: the deletion first asks the user, and only after
            // that is the panel pointer checked, as the panel may have gone in the meantime. A
            // cancelled deletion leaves the editor open.
            if (self && self->deleteClientInteractive(id) && weakPanel) self->closePanel(weakPanel);
        };
    auto* view = new ClientEditView(form, onSave, onCancel, onDelete);
    panel->setContentView(fixedHosting(view));
    QPointer<ClientEditView> weakView(view);
    // When the view needs another size, its hosting is fixed anew before the panel is fitted to
    // it. The panel is the context object, so the connection ends with it.
    connect(view, &ClientEditView::fittingSizeChanged, panel, [self, weakPanel, weakView] {
        if (!self || !weakPanel || !weakView) return;
        self->fixedHosting(weakView);
        self->fitToContent(weakPanel);
    });
    adminPanel = panel;
    present(panel);
}

bool AppController::saveClient(std::optional<qint64> clientID, const ClientValues& v) {
    // The tidied name is the one tested, compared and stored. A name with nothing left after
    // tidying is refused without an alert.
    const QString name = Names::tidy(v.name);
    if (name.isEmpty()) return false;
    // Client names are unique in the store: a new client, or a rename, under the name of
    // another client would otherwise overwrite that client or silently keep the old name. A
    // name that differs only in case or Unicode form would give two clients that look alike.
    if (const std::optional<Client> other = sameNamedClient(name, clientID)) {
        alertClientNameTaken(other->name);
        return false;
    }
    Store::WriteProblem problem = Store::WriteProblem::none;
    const std::optional<qint64> id =
        writeStore().saveClient(clientID, name, v.rateValue, v.shoot, v.retainer, &problem);
    // Returns before the closing below, so a refused write leaves the editor open.
    if (refusedIn(adminPanel, problem)) return false;
    if (id) {
        // Runs after the write and only for projects linked to this client, since its rate and
        // shoot values may just have changed.
        for (const QString& project : writeStore().projectNames()) {
            const std::optional<ProjectInfo> info = writeStore().projectInfo(project);
            if (info && info->clientID && *info->clientID == *id) model().rechargeShootDays(project);
        }
        // Logo files are named by client id, and demo ids repeat the user's: none is written
        // during the tour.
        if (v.logoChanged && v.writeLogo && !model().demo()) v.writeLogo(*id);
    }
    model().refresh();
    model().refreshInsights(true);
    if (adminPanel) closePanel(adminPanel);
    return true;
}

bool AppController::deleteClientInteractive(qint64 id) {
    std::optional<Client> client;
    for (const Client& c : writeStore().clients())
        if (c.id == id) client = c;
    // An unknown id ends here, before any question. The client is looked up first because the
    // question shows its name.
    if (!client) return false;
    if (!confirmDestructive(QStringLiteral("Delete ") + client->name + QStringLiteral("?"),
                            QStringLiteral("Its projects and their time stay; they just won't have "
                                           "a client anymore."),
                            QStringLiteral("Delete")))
        return false;
    writeStore().deleteClient(id);
    // Passes no logo, original or frame for the deleted id. It is left out in the demo because
    // demo ids repeat the user's, so the call would reach the logo of a real client.
    if (!model().demo()) ClientLogos::save(id, std::nullopt, std::nullopt, std::nullopt);
    // The selection is cleared before the refresh, so that the model does not refresh with a
    // deleted client selected.
    if (model().clientSel() == id) model().setClientSel(std::nullopt);
    model().refresh();
    model().refreshInsights(true);
    return true;
}

void AppController::addClientInteractive() { showClientEditor(std::nullopt); }

void AppController::editClientInteractive(qint64 id) { showClientEditor(id); }
