#pragma once

// The model behind the extra-cost sheet: one extra of a project (driving, parking, travel
// and stay, gear rental, other), its numbers kept as typed. For driving the amount is the
// distance (doubled for a return trip) times the price per distance unit.

#include "store/records.h"
#include "ui/sheets/form_property.h"

#include <QObject>

#include <optional>

class ExtraForm : public QObject {
    Q_OBJECT
  signals:
    void changed();

  public:
    ExtraForm(const QString& project, const std::optional<Extra>& extra, QObject* parent = nullptr);

    const QString project;
    const qint64 existingID;

    FORM_OBSERVED(ExtraKind, kind, setKind, ExtraKind::driving)
    FORM_OBSERVED(QString, note, setNote, QString())
    FORM_OBSERVED(double, date, setDate, 0)
    FORM_OBSERVED(QString, amount, setAmount, QString())
    FORM_OBSERVED(QString, distance, setDistance, QString())
    FORM_OBSERVED(bool, returnTrip, setReturnTrip, true)
    FORM_OBSERVED(QString, rate, setRate, QString())

  public:
    static QString text(double value);

    double distanceValue() const;
    double rateValue() const;
    double totalDistance() const;
    double drivingAmount() const;
    double amountValue() const;
    QString sumText() const;
    // Why the driving trip can't be saved although its fields read: its amount is above the cap.
    QString tripProblem() const;
    // The first reason the numbers of the chosen kind can't be saved, empty when they can.
    QString problem() const;
    bool canSave() const { return problem().isEmpty() && amountValue() > 0; }
    std::optional<Extra> extra() const;

  private:
    // The extra as stored and its fields' texts as the form filled them in: a field still
    // showing that text stands for the stored value, which its text may only round.
    std::optional<Extra> stored_;
    QString storedAmount_, storedDistance_, storedRate_;
    bool drivingUntouched() const;
};
