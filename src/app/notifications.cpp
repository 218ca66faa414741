/*
 * Decides which desktop notifications are due, posts them and acts on the user's response. The
 * rule functions get their data, the time and the costly lookups as arguments, and remember in
 * Settings what was already told; the controller supplies store and clock and passes the results
 * through send() to post(). startNotificationChecks sets up the service, the response connection
 * and the timers that lead to checkNotifications. A response brings back the notification's info
 * map, route() turns it into a Route, and notificationResponse carries that out from the event
 * loop.
 */
#include "app/notifications.h"

#include "app/app_controller.h"
#include "app/app_icon.h"
#include "foundation/brand.h"
#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/money.h"
#include "foundation/settings.h"
#include "model/app_model.h"
#include "platform/desktop_notifications.h"
#include "platform/system_sound.h"
#include "store/cost_model.h"
#include "store/store.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace NotificationRules {

namespace {

// Drops the fraction toward zero (86400.9 gives 86400), so ids, keys and stamps built from a time
// are whole numbers.
qint64 wholeSeconds(double t) { return static_cast<qint64>(std::trunc(t)); }

// Goes by the stored type, not by what could be converted: 80 and 80.0 pass, while 80.5, NaN,
// infinity and the string "80" do not.
bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    case QMetaType::Double:
        return std::isfinite(v.toDouble()) && v.toDouble() == std::trunc(v.toDouble());
    default:
        return false;
    }
}

bool isNumber(const QVariant& v) {
    return isInteger(v) || (v.typeId() == QMetaType::Double && std::isfinite(v.toDouble()));
}

// The stored map when every value passes `accept`, else empty.
QVariantMap storedMap(const char* key, bool (*accept)(const QVariant&)) {
    // One value of the wrong kind rejects the whole map. A missing key and a rejected map both
    // come back empty; the callers tell a first run apart with contains().
    const QVariant stored = Settings::shared().value(QString::fromLatin1(key));
    if (stored.typeId() != QMetaType::QVariantMap) return {};
    QVariantMap map = stored.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!accept(it.value())) return {};
    }
    return map;
}

double allSeconds(const std::map<Category, double>& cats) {
    double s = 0;
    for (const auto& [c, v] : cats) s += v;
    return s;
}

}  // namespace

// These ids tie three places together: startNotificationChecks registers the buttons under the
// category, checkForgotten puts the category on its notifications, and route() compares the action
// that comes back.
QString forgottenCategory() { return QStringLiteral("FORGOTTEN"); }
QString completeAction() { return QStringLiteral("complete"); }
QString notYetAction() { return QStringLiteral("notyet"); }

// Each pair is the action id, then the button's label.
std::vector<std::pair<QString, QString>> forgottenActions() {
    return {{completeAction(), QStringLiteral("Mark as completed")},
            {notYetAction(), QStringLiteral("Not yet")}};
}

// Every level below 100 gets the 80% wording. The level is part of the id, so the two warnings for
// one project stay distinct. No kind is put into info, so a response ends in route()'s full window
// case.
LocalNotification budget(const QString& project, int level, const BudgetSummary& budget) {
    LocalNotification n;
    n.id = QStringLiteral("budget-") + project + QStringLiteral("-") + QString::number(level);
    const QString hours = fmtHours(budget.hours);
    if (level < 100) {
        n.title = QStringLiteral("80% of budget used \u2013 ") + project;
        // The budget is kept in hours while fmtHM takes seconds: 6.5 hours are passed as 23400.
        const QString used = fmtHM(budget.usedHours * 3600) + QStringLiteral(" of ") + hours;
        n.body = budget.hasRate()
                     ? used + QStringLiteral(". ") + money(budget.balance()) + QStringLiteral(" left.")
                     : used + QStringLiteral(" used.");
    } else {
        // post() turns this into critical urgency.
        n.critical = true;
        n.title = QStringLiteral("Budget reached \u2013 ") + project;
        n.body = QStringLiteral("You've used the ") + hours + QStringLiteral(" in the offer.");
        if (budget.hasRate()) {
            n.body += QStringLiteral(" Every extra hour costs you ") + money(budget.rate) +
                      QStringLiteral(".");
        }
    }
    return n;
}

// Settings keeps the highest level told for each client and period, and a notification is due only
// when the level rises above it. The level never goes down within a period, so usage that falls
// back and climbs again is not reported twice.
std::vector<LocalNotification> checkRetainers(const std::vector<Client>& clients, double now,
                                              const RetainerUseFn& use) {
    Settings& settings = Settings::shared();
    // On the very first run the levels are recorded but nothing is returned, so usage from before
    // does not arrive as a burst. It has to be read before the setValue at the end, which creates
    // the key even for an empty map.
    const bool first = !settings.contains(QString::fromLatin1(retainerWarnedKey));
    QVariantMap warned = storedMap(retainerWarnedKey, isInteger);
    const QString month = LocalCalendar::toDateTime(now).toString(QStringLiteral("yyyy-MM"));

    std::vector<LocalNotification> out;
    for (const Client& client : clients) {
        if (!client.retainer) continue;
        const Retainer& retainer = *client.retainer;
        // Written as a negated comparison so that a NaN amount is skipped along with zero and
        // negative ones.
        if (!retainer.isActive(now) || !(retainer.amount > 0)) continue;
        const RetainerUse usage = use ? use(client.id, retainer) : RetainerUse{};
        // A fraction of 0.79 gives 0, 0.8 gives 80, and 1 or more gives 100.
        const int level = usage.fraction >= 1 ? 100 : usage.fraction >= 0.8 ? 80 : 0;
        // With daysPerYear set, the period is named by the retainer's start, otherwise by the
        // current month. Client 7 with start 86400.5 has the key "7|86400"; a monthly one gets a
        // new key, and so new warnings, each month.
        const QString period =
            retainer.daysPerYear ? QString::number(wholeSeconds(retainer.start)) : month;
        const QString key = QString::number(client.id) + QStringLiteral("|") + period;
        const auto found = warned.constFind(key);
        // Without an entry only level 0 is skipped. With 80 stored, a level of 80 or 0 is skipped,
        // while 100 passes, is stored and is reported.
        if (found != warned.cend() ? found.value().toLongLong() >= level : level == 0) continue;
        warned[key] = static_cast<qint64>(level);
        if (first) continue;
        LocalNotification n;
        n.id = QStringLiteral("retainer-") + key + QStringLiteral("-") + QString::number(level);
        n.title = (level >= 100 ? QStringLiteral("Retainer used up \u2013 ")
                                : QStringLiteral("80% of retainer used \u2013 ")) +
                  client.name;
        n.body = client.name + QStringLiteral(": ") + usage.text + QStringLiteral(" used.");
        n.info = {{QStringLiteral("kind"), QStringLiteral("retainer")},
                  {QStringLiteral("client"), client.id}};
        out.push_back(n);
    }
    settings.setValue(QString::fromLatin1(retainerWarnedKey), warned);
    return out;
}

// Settings maps each project to the last-edit time it was asked about. The question comes back
// only when that time has changed, that is after new work followed by another idle stretch.
std::vector<LocalNotification> checkForgotten(const std::map<QString, ProjectInfo>& infos,
                                              const std::map<QString, double>& lastEdited,
                                              const std::optional<QString>& live, double now) {
    Settings& settings = Settings::shared();
    const bool first = !settings.contains(QString::fromLatin1(forgottenAskedKey));
    QVariantMap asked = storedMap(forgottenAskedKey, isNumber);

    std::vector<std::pair<QString, double>> pairs(lastEdited.begin(), lastEdited.end());
    // Latest edit first, so the two places per check go to the projects left most recently. Equal
    // times keep the map's name order.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });

    std::vector<LocalNotification> out;
    for (const auto& [project, last] : pairs) {
        if (!(now - last >= forgottenAfter)) continue;
        const auto info = infos.find(project);
        // A project without a record is still asked about; only a completed or ignored one is left
        // out.
        if (info != infos.end() && (info->second.completedAt || info->second.ignored)) continue;
        if (live && *live == project) continue;
        const auto seen = asked.constFind(project);
        // Exact equality is meant here: the stored value is a copy of this same time, and any
        // later edit makes it differ.
        if (seen != asked.cend() && seen.value().toDouble() == last) continue;
        // Recorded before the limits on the next line, so a project held back by the first run or
        // by the two per check also counts as asked for this last-edit time.
        asked[project] = last;
        if (first || out.size() >= 2) continue;
        // Full days only: 1300000 seconds are 15.04 days and read as 15.
        const qint64 days = static_cast<qint64>(std::floor((now - last) / 86400.0));
        LocalNotification n;
        n.id = QStringLiteral("forgotten-") + project + QStringLiteral("-") +
               QString::number(wholeSeconds(last));
        n.title = QStringLiteral("Still working on ") + project + QStringLiteral("?");
        n.body = project + QStringLiteral(" hasn't been touched in ") + QString::number(days) +
                 QStringLiteral(" days. Mark it as completed?");
        n.category = forgottenCategory();
        n.info = {{QStringLiteral("kind"), QStringLiteral("forgotten")},
                  {QStringLiteral("project"), project}};
        out.push_back(n);
    }
    settings.setValue(QString::fromLatin1(forgottenAskedKey), asked);
    return out;
}

// The offset counts weeks from the one that holds now: 0 is the current week, -1 moves the start
// back by 7 days. The second value is the start of the following week.
std::pair<double, double> weekRange(double now, int offset) {
    const double monday = LocalCalendar::startOfWeek(LocalCalendar::startOfDay(now));
    const double start = LocalCalendar::addDays(monday, 7 * offset);
    return {start, LocalCalendar::addDays(start, 7)};
}

// The stamp is the start of the week reported on, so each week is settled at most once, however
// often the check runs.
std::optional<LocalNotification> checkWeekly(double now, const WeekFiguresFn& figures) {
    Settings& settings = Settings::shared();
    const auto last = weekRange(now, -1);
    const auto current = weekRange(now, 0);
    const qint64 stamp = wholeSeconds(last.first);
    // contains() comes first so that a key never written is not taken for a stamp.
    if (settings.contains(QString::fromLatin1(weeklySentKey)) &&
        settings.intValue(QString::fromLatin1(weeklySentKey)) == stamp)
        return std::nullopt;
    // Eight hours after the start of the current week. An earlier check returns without writing
    // the stamp, so a later one still reports.
    const double due = current.first + 8 * 3600.0;
    if (now < due) return std::nullopt;
    // Stored before the figures are looked at: a week with under a minute of work is settled too
    // and is not measured again at every check.
    settings.setValue(QString::fromLatin1(weeklySentKey), stamp);

    // The callback runs only once the report is due, which spares the other checks the measuring.
    const WeekFigures week = figures ? figures(last.first, last.second) : WeekFigures{};
    if (week.seconds < 60) return std::nullopt;

    std::optional<QString> top;
    double topSeconds = 0;
    for (const auto& [name, cats] : week.perProject) {
        const double s = allSeconds(cats);
        // The first project is taken even with zero seconds; after that only a strictly larger sum
        // wins, so a tie keeps the earlier one.
        if (!top || s > topSeconds) {
            top = name;
            topSeconds = s;
        }
    }
    LocalNotification n;
    n.id = QStringLiteral("weekly-") + QString::number(stamp);
    n.title = QStringLiteral("Your week in ") + Brand::name();
    n.body = QStringLiteral("Last week: ") + fmtHM(week.seconds);
    if (week.money > 0) n.body += QStringLiteral(", ") + money(week.money) + QStringLiteral(" earned");
    if (top) n.body += QStringLiteral(", most time on ") + *top;
    n.body += QStringLiteral(".");
    n.info = {{QStringLiteral("kind"), QStringLiteral("weekly")}};
    return n;
}

RetainerUse retainerUse(Store& store, qint64 clientID, const Retainer& retainer,
                        const std::map<QString, ProjectInfo>& infos, double now) {
    const RetainerUsage usage = AppModel::retainerUsage(&store, now, clientID, retainer, infos);
    return RetainerUse{usage.fraction(), usage.text()};
}

WeekFigures measure(Store& store, double from, double to, const std::map<QString, ProjectInfo>& infos,
                    const std::map<qint64, Retainer>& retainers) {
    const Measured m = AppModel::measure(&store, from, to, infos, retainers);
    WeekFigures out;
    out.seconds = m.seconds;
    out.money = m.money;
    // Hinting at the end makes each insert cheap when the names come in ascending order; a wrong
    // hint costs only time.
    for (const auto& [name, pm] : m.perProject) out.perProject.emplace_hint(out.perProject.end(), name, pm.cats);
    return out;
}

// Looks beside the program first, then in the build's icon directory. For /opt/app/bin/tool the
// first place is /opt/app/share/icons. When neither has a readable file, the bare theme name is
// returned in place of a path.
QString notificationIcon(const QString& running) {
    const QString file = QStringLiteral("/hicolor/128x128/apps/") + QLatin1String(AppIcon::themeName) +
                         QStringLiteral(".png");
    const QString beside = QFileInfo(running).absoluteDir().absoluteFilePath(QStringLiteral("../share/icons"));
    for (const QString& dir : {QDir::cleanPath(beside), QStringLiteral(TARNVELLE_BUILD_ICON_DIR)}) {
        const QFileInfo icon(dir + file);
        if (icon.isFile() && icon.isReadable()) return icon.absoluteFilePath();
    }
    return QLatin1String(AppIcon::themeName);
}

// Values are checked by type before use, since the map returns with the response. Only the
// forgotten kind looks at the action: the complete button completes the project, a click on the
// notification itself or an empty action opens it, and "notyet" matches neither and leaves the
// kind at its default.
Route route(const QVariantMap& info, const QString& action, const QString& defaultAction) {
    const QVariant kindValue = info.value(QStringLiteral("kind"));
    const QString kind =
        kindValue.typeId() == QMetaType::QString ? kindValue.toString() : QString();
    Route r;
    if (kind == QLatin1String("forgotten")) {
        const QVariant project = info.value(QStringLiteral("project"));
        if (project.typeId() != QMetaType::QString) return r;
        r.project = project.toString();
        if (action == completeAction()) r.kind = Route::Kind::completeProject;
        else if (action == defaultAction || action.isEmpty()) r.kind = Route::Kind::openProject;
        return r;
    }
    if (kind == QLatin1String("weekly")) {
        r.kind = Route::Kind::weekly;
        return r;
    }
    if (kind == QLatin1String("retainer")) {
        r.kind = Route::Kind::retainer;
        const QVariant client = info.value(QStringLiteral("client"));
        // Without a whole-number id the route still leads to the clients section, just with no
        // client chosen.
        if (isInteger(client)) r.client = client.toLongLong();
        return r;
    }
    // Taken for an absent, non-text or unknown kind, budget warnings among them.
    r.kind = Route::Kind::fullWindow;
    return r;
}

}  // namespace NotificationRules

// ---- the controller's side ----

namespace {

void post(DesktopNotifications* centre, const LocalNotification& local) {
    // notifyBudget can run before startNotificationChecks has created the service; its banner and
    // sound then go out without a desktop notification.
    if (!centre) return;
    const QString icon = NotificationRules::notificationIcon(QCoreApplication::applicationFilePath());
    DesktopNotification n;
    n.identifier = local.id;
    n.title = local.title;
    n.body = local.body;
    n.category = local.category;
    n.info = local.info;
    n.sound = true;
    n.urgency = local.critical ? DesktopNotification::Urgency::critical : DesktopNotification::Urgency::normal;
    n.icon = icon;
    centre->post(n);
}

}  // namespace

void AppController::notifyBudget(const QString& project, int level, const BudgetSummary& budget,
                                 bool /*test*/, std::function<void()> completion) {
    const LocalNotification n = NotificationRules::budget(project, level, budget);
    model().showBanner(n.title, n.body, level >= 100);
    // The player is made at the first budget warning unless one was given, and is kept in options_
    // for the next.
    if (!options_.sound)
        options_.sound = std::make_shared<LinuxSystemSound>([] { QApplication::beep(); });
    options_.sound->play(QStringLiteral("Glass"));
    post(options_.notifications.get(), n);
    // Runs at once after posting; it does not wait for the user to respond.
    if (completion) completion();
}

void AppController::startNotificationChecks() {
    // The desktop's notification service unless one was given.
    if (!options_.notifications) options_.notifications = std::make_shared<LinuxDesktopNotifications>();
    if (auto centre = options_.notifications) {
        std::vector<NotificationAction> actions;
        for (const auto& [id, title] : NotificationRules::forgottenActions())
            actions.push_back({id, title});
        centre->setCategoryActions(NotificationRules::forgottenCategory(), actions);
        // Keeps a second call from connecting again, which would handle each response twice.
        if (!responsesConnected_) {
            responsesConnected_ = true;
            QPointer<AppController> self(this);
            connect(centre.get(), &DesktopNotifications::responded, this,
                    [self](const QString& id, const QString& action, const QVariantMap& info) {
                        if (self) self->notificationResponse(id, action, info);
                    });
        }
    }
    QPointer<AppController> self(this);
    // The repeating timer first fires after a full interval, so this single shot provides the
    // earlier first check.
    auto* first = new QTimer(this);
    first->setSingleShot(true);
    first->setTimerType(Qt::PreciseTimer);
    first->setInterval(NotificationRules::firstCheckSeconds * 1000);
    connect(first, &QTimer::timeout, this, [self] {
        if (self) self->checkNotifications();
    });
    first->start();
    auto* repeating = new QTimer(this);
    repeating->setInterval(NotificationRules::repeatCheckSeconds * 1000);
    connect(repeating, &QTimer::timeout, this, [self] {
        if (self) self->checkNotifications();
    });
    repeating->start();
}

// Settings are read afresh at each check, so a switch changed by the user takes effect at the next
// one. When all three are off, it returns before the store is read.
void AppController::checkNotifications() {
    if (model().demo()) return;
    const Settings& settings = Settings::shared();
    const bool retainers = settings.notifyRetainer();
    const bool forgotten = settings.notifyForgotten();
    const bool weekly = settings.notifyWeekly();
    if (!retainers && !forgotten && !weekly) return;
    // Every project's record is a read of the whole projects table: once for all three.
    const std::map<QString, ProjectInfo> infos = store.allProjectInfo();
    if (retainers) checkRetainers(infos);
    if (forgotten) checkForgotten(infos);
    if (weekly) checkWeekly(infos);
}

void AppController::checkRetainers(const std::map<QString, ProjectInfo>& infos) {
    // One reading of the clock serves both the rules and the usage callback, so every client is
    // judged at the same moment.
    const double t = now();
    const auto clients = store.clients();
    // Capturing infos by reference is fine because the rule calls this before it returns and does
    // not keep it.
    auto use = [this, &infos, t](qint64 id, const Retainer& retainer) {
        return NotificationRules::retainerUse(store, id, retainer, infos, t);
    };
    for (const LocalNotification& n : NotificationRules::checkRetainers(clients, t, use))
        send(n.id, n.title, n.body, n.category, n.info);
}

void AppController::checkForgotten(const std::map<QString, ProjectInfo>& infos) {
    const auto notes =
        NotificationRules::checkForgotten(infos, store.lastEdited(), model().status().project, now());
    for (const LocalNotification& n : notes) send(n.id, n.title, n.body, n.category, n.info);
}

void AppController::checkWeekly(const std::map<QString, ProjectInfo>& infos) {
    // The clients are read inside the callback, so the store is asked for them only when a report
    // is due.
    auto figures = [this, &infos](double from, double to) {
        const auto retainers = AppModel::retainers(store.clients());
        return NotificationRules::measure(store, from, to, AppModel::earningInfos(infos, retainers), retainers);
    };
    if (const auto n = NotificationRules::checkWeekly(now(), figures))
        send(n->id, n->title, n->body, n->category, n->info);
}

// critical is not among the arguments, so an urgent notification has to go straight to post(), as
// notifyBudget does.
void AppController::send(const QString& id, const QString& title, const QString& body,
                         const std::optional<QString>& category, const QVariantMap& info) {
    LocalNotification n;
    n.id = id;
    n.title = title;
    n.body = body;
    n.category = category;
    n.info = info;
    post(options_.notifications.get(), n);
}

void AppController::notificationResponse(const QString& /*id*/, const QString& action,
                                         const QVariantMap& info) {
    const NotificationRules::Route r =
        NotificationRules::route(info, action, DesktopNotifications::defaultAction());
    QPointer<AppController> self(this);
    // Deferred to the event loop, so the service's signal has returned before windows change. The
    // route is copied into the lambda, and self covers a controller that is gone by then.
    QTimer::singleShot(0, this, [self, r] {
        if (!self) return;
        AppModel& m = self->model();
        // A running demo is ended before the route is applied, even when the route does nothing
        // further.
        if (m.demo()) self->endTour();
        using Kind = NotificationRules::Route::Kind;
        switch (r.kind) {
        // The one action that leaves the mode as it is: the project is marked without opening the
        // full window.
        case Kind::completeProject:
            m.setCompleted(r.project, true);
            break;
        case Kind::openProject:
            self->setMode(Mode::full);
            m.openProjectCard(r.project);
            break;
        case Kind::weekly:
            self->setMode(Mode::full);
            m.setSection(AppSection::stats);
            // The same -1 that checkWeekly gives weekRange for the week it reports on.
            m.setStats(StatsMode::week, -1);
            break;
        case Kind::retainer:
            self->setMode(Mode::full);
            m.setSection(AppSection::clients);
            if (r.client) {
                m.setClientSel(*r.client);
                m.refreshInsights(true);
            }
            break;
        case Kind::fullWindow:
            self->setMode(Mode::full);
            break;
        case Kind::nothing:
            break;
        }
        // Comes last because it raises the main window only if that is visible, and setMode above
        // may have changed that.
        self->activateIgnoringOtherApps();
    });
}
