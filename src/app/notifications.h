#pragma once

// The rules of the four kinds of local notification: a budget warning when the live project
// reaches 80% or 100% of its quote, a retainer warning at 80% and 100% of an allowance, the
// question about a project left untouched for 30 days, and last week's summary. The checks
// read and write their bookkeeping in the preferences ("retainerWarned", "forgottenAsked",
// "weeklySummarySent") and hand back what is to be posted; the controller posts it and
// routes the user's answers (AppController::notificationResponse).
//
// The first check ever of retainers and of forgotten projects (its key absent) only records
// what it finds, so installing over old data does not flood the user.

#include "foundation/category.h"
#include "store/budget_summary.h"
#include "store/records.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class Store;

// One notification to post at once, with the default sound.
struct LocalNotification {
    QString id;
    QString title;
    QString body;
    std::optional<QString> category;
    QVariantMap info;
    // Shown as critical (on screen until closed) rather than normal.
    bool critical = false;

    bool operator==(const LocalNotification&) const = default;
};

namespace NotificationRules {

// Preference keys.
inline constexpr const char* retainerWarnedKey = "retainerWarned";
inline constexpr const char* forgottenAskedKey = "forgottenAsked";
inline constexpr const char* weeklySentKey = "weeklySummarySent";

// The category of the forgotten-project question and its two buttons.
QString forgottenCategory();                 // "FORGOTTEN"
QString completeAction();                    // "complete"
QString notYetAction();                      // "notyet"
// (identifier, title): ("complete", "Mark as completed"), ("notyet", "Not yet").
std::vector<std::pair<QString, QString>> forgottenActions();

// Seconds before the first check, and between the repeating ones.
inline constexpr int firstCheckSeconds = 60;
inline constexpr int repeatCheckSeconds = 900;
// An untouched stretch of this long is asked about.
inline constexpr double forgottenAfter = 2592000;

// The budget warning for a level (80, or 100 and above); the banner shows the same texts.
// "Budget reached" (100 and above) is critical, every other notification normal.
LocalNotification budget(const QString& project, int level, const BudgetSummary& budget);

// The icon every notification carries, for the program at `running`: the application icon's
// file in the icon folder beside it (share/icons) or in the build's, so that it shows when the
// program runs from its build folder too; else the icon's name in the installed theme.
QString notificationIcon(const QString& running);

// What the retainer check needs of one retainer's use.
struct RetainerUse {
    double fraction = 0;  // used ÷ allowance, 0 without an allowance
    QString text;         // "3 of 10 days", "12.5 of 20 h this month"
    bool operator==(const RetainerUse&) const = default;
};
using RetainerUseFn = std::function<RetainerUse(qint64 clientID, const Retainer& retainer)>;

// Every client whose retainer runs now and has an allowance above 0, warned once per level
// and allowance period (its term for days, the calendar month for hours).
std::vector<LocalNotification> checkRetainers(const std::vector<Client>& clients, double now,
                                              const RetainerUseFn& use);

// Projects whose latest segment ended 30 days or more before now, not completed, not removed
// from tracking and not the live one, most recently active first; at most two questions per
// check, the rest recorded without one.
std::vector<LocalNotification> checkForgotten(const std::map<QString, ProjectInfo>& infos,
                                              const std::map<QString, double>& lastEdited,
                                              const std::optional<QString>& live, double now);

// A week's figures as the summary reads them.
struct WeekFigures {
    double seconds = 0;  // post-production seconds
    double money = 0;
    // Per project, its seconds per task.
    std::map<QString, std::map<Category, double>> perProject;
    bool operator==(const WeekFigures&) const = default;
};
using WeekFiguresFn = std::function<WeekFigures(double from, double to)>;

// Monday 00:00 of the week holding now moved by `offset` weeks, and the Monday after it.
std::pair<double, double> weekRange(double now, int offset);
// Last week's summary, once from Monday 08:00 on; a week under 60 s is marked as handled
// without a notification.
std::optional<LocalNotification> checkWeekly(double now, const WeekFiguresFn& figures);

// ---- the figures, as the stats pages compute them ----
// The use of a retainer's current allowance: days over its term, or hours this month.
RetainerUse retainerUse(Store& store, qint64 clientID, const Retainer& retainer,
                        const std::map<QString, ProjectInfo>& infos, double now);
// Seconds and money of [from, to): hourly earnings (retainer clients' projects earn by their
// fee instead), entries with their own rate, extras and retainer fees. Default project names
// and projects removed from tracking are left out.
WeekFigures measure(Store& store, double from, double to, const std::map<QString, ProjectInfo>& infos,
                    const std::map<qint64, Retainer>& retainers);

// ---- the user's answer ----
struct Route {
    enum class Kind {
        completeProject,  // mark `project` completed, window mode unchanged
        openProject,      // full window, the project shown in the tracker list
        weekly,           // full window, Stats on last week
        retainer,         // full window, Clients page, `client` selected when known
        fullWindow,       // full window only
        nothing,
    };
    Kind kind = Kind::nothing;
    QString project;
    std::optional<qint64> client;
    bool operator==(const Route&) const = default;
};
// `action` is the button's identifier, or `defaultAction` for a click on the notification.
Route route(const QVariantMap& info, const QString& action, const QString& defaultAction);

}  // namespace NotificationRules
