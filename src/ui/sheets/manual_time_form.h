#pragma once

// The model behind the add-time sheet: admin, pre-production or filming time added by hand
// to a chosen or newly typed project. Admin and pre-production time is one span (a start and
// a typed duration); filming is a list of days, each with its own hours. The form writes
// nothing; the shell saves what it offers.

#include "foundation/names.h"
#include "store/records.h"
#include "ui/sheets/form_property.h"

#include <QObject>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class ManualTimeForm : public QObject {
    Q_OBJECT
  signals:
    void changed();

  public:
    struct Day {
        QUuid id = QUuid::createUuid();
        double day = 0;
        double from = 0;
        double to = 0;
        bool touched = false;
    };
    struct Span {
        double start = 0;
        double end = 0;
        std::optional<double> days;
    };
    using Info = std::function<std::optional<ProjectInfo>(const QString&)>;

    // The value of the picker's "New project…" item; no project can be called this.
    static const QString newTag;

    ManualTimeForm(const QString& project, Category category, Info info, bool pick,
                   std::optional<double> start, QObject* parent = nullptr);

    const bool pick;
    const Info info;
    bool startTouched = false;
    std::map<QString, std::optional<qint64>> newProjects;
    // Projects removed from tracking: a typed new project can't take their names.
    QStringList ignored;

    // Observed fields with a reaction.
    const QString& project() const { return project_; }
    void setProject(const QString& name);
    Category category() const { return category_; }
    void setCategory(Category c);
    bool byDay() const { return byDay_; }
    void setByDay(bool on);
    double date() const { return date_; }
    void setDate(double d);
    double pickDay() const { return pickDay_; }
    void setPickDay(double d);
    double sameFrom() const { return sameFrom_; }
    void setSameFrom(double t);
    double sameTo() const { return sameTo_; }
    void setSameTo(double t);
    qint64 clientFilter() const { return clientFilter_; }
    void setClientFilter(qint64 f);

    FORM_OBSERVED(bool, unitLocked, setUnitLocked, true)
    FORM_OBSERVED(QString, duration, setDuration, QString())
    FORM_OBSERVED(double, startTime, setStartTime, 0)
    FORM_OBSERVED(std::vector<Day>, days, setDays, {})
    FORM_OBSERVED(double, pickTo, setPickTo, 0)
    FORM_OBSERVED(QString, note, setNote, QString())
    FORM_OBSERVED(QString, rate, setRate, QString())
    FORM_OBSERVED(std::vector<Client>, clients, setClients, {})
    FORM_OBSERVED(QStringList, allProjects, setAllProjects, {})
    FORM_OBSERVED(QString, search, setSearch, QString())
    FORM_OBSERVED(bool, rateLocked, setRateLocked, false)
    FORM_OBSERVED(bool, outOfScope, setOutOfScope, false)

  public:
    static double defaultStart(Category category, double day);
    static double clock(int hour);

    bool isMultiDay() const { return category_ == Category::filming; }
    bool usesDays() const { return isMultiDay() && byDay_; }
    bool hasRate() const { return category_ == Category::preprod || category_ == Category::filming; }
    std::optional<qint64> seconds() const;
    double startDate() const;
    double endTime() const;
    // Picking an end rewrites the duration; 00:00 is the midnight that ends the day.
    void setEndTime(double t);
    bool endsNextDay() const;
    // Why the chosen date can't be saved (it lies before the totals' first day); empty when it can.
    QString dateProblem() const;
    bool canSave() const;
    double rateValue() const;
    QString rateSuffix() const;
    ShootRules shootRules() const;
    std::optional<double> billedDays() const;
    std::optional<Client> retainerClient() const;
    std::optional<qint64> clientID(const QString& name) const;
    QStringList projects() const;
    QString explanation() const;
    QString notePlaceholder() const;
    QString addTitle() const;
    // Tidies a typed name and selects it, adding it as a new project when no project has it.
    // A name that differs from another project's only in case or Unicode form, or that of a
    // project removed from tracking, is refused: nothing changes and the problem is returned.
    Names::Problem addNewProject(const QString& name);
    // Whether saving would change the project's phase: the phase was off when the project
    // was chosen, or its rate or unit was changed in this sheet.
    bool changesPhase() const;

    // Filming days.
    void seedDay();
    void setSameHours(bool isFrom, double time);
    int pickCount() const;
    QString addDaysTitle() const;
    void addDays();
    void setDay(const QUuid& id, double day);
    void setDayTime(const QUuid& id, bool isFrom, double time);
    void removeDay(const QUuid& id);
    double dayStart(const Day& d) const;
    double dayEnd(const Day& d) const;
    double daySeconds(const Day& d) const;
    bool dayBad(const Day& d) const;
    QString dayText(const Day& d) const;
    std::vector<Span> daySegments() const;
    double totalSeconds() const;
    double totalDays() const;
    QString totalText() const;
    std::optional<QUuid> seededDay() const { return seededDay_; }

  private:
    void load();
    bool belongsToClientFilter(const QString& name) const;
    double dayLength() const;
    void applyDayLength();
    void applySameHours();
    void appendDay(double dayStart);
    void setFirstDay(double x);
    void followFirstDay();
    void rebaseDays();
    void syncDate();
    void sortDays();

    QString project_;
    Category category_;
    bool byDay_ = false;
    double date_ = 0;
    double pickDay_ = 0;
    double sameFrom_ = 0;
    double sameTo_ = 0;
    qint64 clientFilter_ = 0;
    std::optional<QUuid> seededDay_;
    bool sameTouched_ = false;
    bool loading_ = false;
    QString loadedRate_;
    bool loadedByDay_ = false;
    bool loadedPhaseOn_ = false;
};
