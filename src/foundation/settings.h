#pragma once

#include "foundation/appearance.h"
#include "foundation/mode.h"

#include <QPointF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

class QSettings;

// Every user preference. One shared instance over one JSON preferences file in the
// XDG config folder ("Tarnvelle/preferences.json"); values keep their exact types
// (bool, qint64, double, text, maps). Nothing is cached: every read goes to the store,
// every write goes straight to it; the store writes the file a moment later. Safe from any
// thread.
class Settings {
public:
    static Settings& shared();

    // Seconds without input after which tracking pauses; reads 5 s at least, a year at most.
    qint64 idleSeconds() const;
    void setIdleSeconds(qint64 v);
    bool pinned() const;
    void setPinned(bool v);
    QString sortKey() const;
    void setSortKey(const QString& v);
    bool sortAscending() const;
    void setSortAscending(bool v);
    Appearance appearance() const;
    void setAppearance(Appearance v);
    bool showWithResolve() const;
    void setShowWithResolve(bool v);
    Mode lastVisibleMode() const;
    void setLastVisibleMode(Mode v);
    double defaultRate() const;
    void setDefaultRate(double v);
    qint64 roundMinutes() const;  // negative reads as 0
    void setRoundMinutes(qint64 v);
    qint64 roundAfterMinutes() const;  // negative reads as 0
    void setRoundAfterMinutes(qint64 v);
    double distanceRate() const;
    void setDistanceRate(double v);
    QString sidebar() const;
    void setSidebar(const QString& v);
    qint64 calMergeMinutes() const;  // negative reads as 0
    void setCalMergeMinutes(qint64 v);
    qint64 calHideMinutes() const;  // negative reads as 0
    void setCalHideMinutes(qint64 v);
    bool calColorByProject() const;
    void setCalColorByProject(bool v);
    bool lastFilmByDay() const;
    void setLastFilmByDay(bool v);
    double lastFilmDayRate() const;
    void setLastFilmDayRate(double v);
    double lastFilmHourRate() const;
    void setLastFilmHourRate(double v);
    QString currency() const;
    void setCurrency(const QString& v);
    bool askAboutAway() const;
    void setAskAboutAway(bool v);
    QString reportName() const;
    void setReportName(const QString& v);  // stored tidied, at most 120 characters
    QString reportLogo() const;
    void setReportLogo(const QString& v);
    QString reportAccent() const;
    void setReportAccent(const QString& v);
    bool reportHideRates() const;
    void setReportHideRates(bool v);
    // Empty when any stored value is not a boolean.
    std::map<QString, bool> reportInclude() const;
    void setReportInclude(const std::map<QString, bool>& v);
    bool workCalendarOpen() const;
    void setWorkCalendarOpen(bool v);
    QString workCalendarMode() const;
    void setWorkCalendarMode(const QString& v);
    bool hideCompleted() const;
    void setHideCompleted(bool v);
    bool notifyBudget() const;
    void setNotifyBudget(bool v);
    bool notifyRetainer() const;
    void setNotifyRetainer(bool v);
    bool notifyForgotten() const;
    void setNotifyForgotten(bool v);
    bool notifyWeekly() const;
    void setNotifyWeekly(bool v);
    bool groupByClient() const;
    void setGroupByClient(bool v);
    bool onboarded() const;
    void setOnboarded(bool v);
    Mode mode() const;
    void setMode(Mode v);
    // None while "miniX" is absent; an absent "miniY" reads as 0. Setting none leaves
    // a stored position in place.
    std::optional<QPointF> miniOrigin() const;
    void setMiniOrigin(const std::optional<QPointF>& v);

    // Raw access for the other keys of the store ("projectsMigrated", "projectColors",
    // "clientLogoFrames", "skipApplicationsMove", "retainerWarned", "forgottenAsked",
    // "weeklySummarySent"). value() of an absent key is an invalid QVariant. Values
    // keep their types: bool, qint64 (any integer type is stored as one), double,
    // QString, QVariantMap, QVariantList. Setting an invalid QVariant removes the key.
    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // The store's conversions, as the preferences read them: absent reads false / 0.
    bool boolValue(const QString& key) const;
    qint64 intValue(const QString& key) const;
    double doubleValue(const QString& key) const;

    // The preferences file.
    static QString filePath();
    // A preferences file over this size is not read (kept aside instead): real ones hold a few
    // kilobytes, and a huge one costs seconds of the main thread at every start and write.
    static constexpr qint64 maxFileBytes = 1'000'000;
    // Why the preferences file could not be used at start (kept aside: too large, not a file,
    // unreadable) or cannot be written, in words for the window; none when all is well.
    std::optional<QString> fileProblem() const;
    // Writes due changes to the file now (they go out by themselves a moment after a change,
    // and when the application quits).
    void flush();

    // Tests: removes every stored key and re-opens the file, so each test starts from
    // nothing. The legacy take-over is not repeated; call importLegacyForTesting().
    void resetForTesting();
    // Tests: drops the open store and opens the file again, as a new start would.
    void reopenForTesting();
    // Tests: runs the one-time take-over of the legacy "settings.json" again.
    void importLegacyForTesting();

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    ~Settings();

private:
    Settings();
    void openStoreLocked();
    void adoptStoreLocked();
    void takeOverLegacyLocked();
    bool containsLocked(const QString& key) const;
    QVariant valueLocked(const QString& key) const;
    void setValueLocked(const QString& key, const QVariant& value);
    bool boolOr(const QString& key, bool fallback) const;
    qint64 intOr(const QString& key, qint64 fallback) const;
    double doubleOr(const QString& key, double fallback) const;
    QString textOr(const QString& key, const QString& fallback) const;

    mutable std::recursive_mutex mutex_;
    std::unique_ptr<QSettings> store_;
    std::optional<QString> fileProblem_;
};
