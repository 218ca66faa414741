#pragma once

// The model behind the project details sheet: a project's name (when it is created in the
// sheet), client, colour, phases with their rates, quote, rounding and shoot dates. Numbers
// are kept as the text typed and parsed when they are needed. The form writes the store only
// for the shoot dates of a project that already exists; the shell stores the rest on save.

#include "foundation/names.h"
#include "store/records.h"
#include "ui/sheets/form_property.h"

#include <QObject>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class Store;

class BudgetForm : public QObject {
    Q_OBJECT
  signals:
    void changed();

  public:
    // One shoot date: the start of its local day, the start and end times (only hour and
    // minute count; an end of 00:00 is the midnight ending the day) and its stored segment.
    struct ShootDay {
        QUuid id = QUuid::createUuid();
        double day = 0;
        double from = 0;
        double to = 0;
        std::optional<qint64> segmentID;
    };
    struct Span {
        double start = 0;
        double end = 0;
        std::optional<double> days;
        bool operator==(const Span&) const = default;
    };
    // A yes/no question (title, message, action button): true when the action was chosen.
    using Confirm = std::function<bool(const QString&, const QString&, const QString&)>;

    BudgetForm(const QString& project, bool isNew, const std::optional<ProjectInfo>& info, double defaultRate,
               const std::vector<Client>& clients, std::function<std::optional<Client>()> addClient,
               bool isCreating, const QStringList& takenNames, Store* store, QObject* parent = nullptr);

    const QString project;
    const bool isNew;
    const bool isCreating;
    Store* const store;
    std::function<void()> onChanged;
    // Asked before a stored shoot date is removed; none = removed without asking.
    Confirm confirm;
    // The names a new project can't take: the taken names passed in, and those of projects
    // removed from tracking (the shell adds them).
    Names::InUse inUse;

    FORM_OBSERVED(QString, dayHours, setDayHours, QString())
    FORM_OBSERVED(bool, billSeparately, setBillSeparately, false)
    FORM_OBSERVED(QString, name, setName, QString())
    FORM_OBSERVED(QString, rate, setRate, QString())
    FORM_OBSERVED(bool, postOn, setPostOn, true)
    FORM_OBSERVED(bool, preOn, setPreOn, false)
    FORM_OBSERVED(QString, preHours, setPreHours, QString())
    FORM_OBSERVED(QString, preRate, setPreRate, QString())
    FORM_OBSERVED(bool, filmByDay, setFilmByDay, true)
    FORM_OBSERVED(std::vector<ShootDay>, shootDays, setShootDays, {})
    FORM_OBSERVED(QString, filmQty, setFilmQty, QString())
    FORM_OBSERVED(QString, filmRate, setFilmRate, QString())
    FORM_OBSERVED(int, quoteMode, setQuoteMode, 2)
    FORM_OBSERVED(QString, price, setPrice, QString())
    FORM_OBSERVED(std::vector<Client>, clients, setClients, {})
    FORM_OBSERVED(int, colorIndex, setColorIndex, 0)
    FORM_OBSERVED(int, roundChoice, setRoundChoice, -1)
    FORM_OBSERVED(int, roundStep, setRoundStep, 60)
    // Why the last change of a shoot date was refused (a day before 1970, or the store's
    // reason for a write it refused); empty after a change that went through.
    FORM_OBSERVED(QString, shootProblem, setShootProblem, QString())

  public:
    // Observed fields with a reaction.
    bool filmOn() const { return filmOn_; }
    void setFilmOn(bool on);
    double pickDay() const { return pickDay_; }
    void setPickDay(double day);
    qint64 clientID() const { return clientID_; }
    void setClientID(qint64 id);
    std::optional<QUuid> seeded() const { return seeded_; }

    // A number as the text of an editable field: "12", "12.5", "0.44" in every locale.
    static QString text(double value);
    // The hour and minute of `time` placed on the day of `day`.
    static double at(double time, double day);
    // The same for an end time: 00:00 is the midnight that ends the day.
    static double end(double time, double day);
    // A shoot date as a time span of at least one minute.
    static Span span(const ShootDay& d);

    QString trimmedName() const;
    bool nameTaken() const;
    // Why the typed name can't be used: none, "taken" or "ignored".
    QString nameProblem() const;
    // The first reason a typed amount (the rates, and the price of a fixed quote) can't be
    // saved, empty when every one reads.
    QString problem() const;
    bool canSave() const;
    std::optional<Client> retainerClient() const;
    bool hideRates() const { return retainerClient() && !billSeparately(); }
    double rateValue() const;
    double filmRateValue() const;
    double priceValue() const;
    double hoursValue() const { return 0; }
    int roundMode() const { return roundChoice() == 1 ? roundStep() : roundChoice(); }
    QString defaultRoundText() const;
    PhaseQuote phases() const;

    // Whether saving would store anything other than what the form opened with: the client,
    // the quote and its phases, the rate, the rounding and the shoot-day length, each as the
    // save would store it. The colour is a preference of its own (colorChanged).
    bool changedSinceOpened() const;
    bool colorChanged() const { return colorIndex() != opened_.colorIndex; }

    double billedDays(const ShootDay&) const { return filmByDay() ? 1 : 0; }
    std::vector<Span> shootSegments() const;

    void newClient();
    void addShootDay();
    void setShootDay(const QUuid& id, double day);
    void setShootTime(const QUuid& id, bool isFrom, double time);
    void removeShootDay(const QUuid& id);
    void seedShootDay();

  private:
    // What a save stores, as the form holds it now.
    struct Saved {
        qint64 clientID = 0;
        PhaseQuote phases;
        double rate = 0;
        int roundMode = -1;
        double dayHours = 0;
        int colorIndex = 0;
        bool operator==(const Saved&) const = default;
    };
    Saved saved() const;
    Saved opened_;

    bool writesStore() const { return !isCreating && store && !project.isEmpty(); }
    void applyClientRate();
    // False when the day is refused (before 1970, or by the store); true also when it is
    // there already.
    bool appendShootDay(double dayStart);
    // Writes a stored day's new span; false (the reason in shootProblem) when refused.
    bool pushShootDay(const ShootDay& d);
    // False, with the reason in shootProblem, when the day would start before 1970.
    bool countable(const ShootDay& d);
    void sortDays();
    void changedStore();

    bool filmOn_ = false;
    double pickDay_ = 0;
    qint64 clientID_ = 0;
    std::optional<QUuid> seeded_;
    std::function<std::optional<Client>()> addClient_;
};
