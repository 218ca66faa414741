#pragma once

// The model behind the client editor: one client's name, default rate, shoot-day rules, logo
// and retainer, its numbers kept as typed and parsed only when a value is needed. It writes
// nothing to the store; the shell reads it back when the editor is saved.

#include "foundation/client_logos.h"
#include "foundation/shoot_rules.h"
#include "store/records.h"
#include "ui/sheets/form_property.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class RetainerForm : public QObject {
    Q_OBJECT
signals:
    void changed();

public:
    explicit RetainerForm(const std::optional<Client>& client, QObject* parent = nullptr);

    const std::optional<qint64> clientID;
    // The linked projects with their all-time seconds, most first (filled by the shell).
    std::vector<std::pair<QString, double>> projects;

    FORM_OBSERVED(QString, name, setName, QString())
    FORM_OBSERVED(QString, rate, setRate, QString())
    FORM_OBSERVED(std::optional<QImage>, logo, setLogoImage, std::nullopt)
    FORM_OBSERVED(bool, logoChanged, setLogoChanged, false)
    FORM_OBSERVED(bool, logoError, setLogoError, false)
    FORM_OBSERVED(bool, framing, setFraming, false)
    FORM_OBSERVED(bool, on, setOn, false)
    FORM_OBSERVED(QString, fee, setFee, QString())
    FORM_OBSERVED(bool, daysPerYear, setDaysPerYear, true)
    FORM_OBSERVED(QString, amount, setAmount, QString())
    FORM_OBSERVED(double, start, setStart, 0)
    FORM_OBSERVED(double, end, setEnd, 0)
    FORM_OBSERVED(QString, usedBefore, setUsedBefore, QString())
    FORM_OBSERVED(QString, dayHours, setDayHours, QString())
    FORM_OBSERVED(bool, longDays, setLongDays, false)

public:
    // The unframed source of `logo` and its placement.
    std::optional<QImage> original;
    LogoFrame frame;
    // The image being framed while `framing` is on, and the placement the framing starts from.
    std::optional<QImage> framingSource;
    LogoFrame framingStart;

    double rateValue() const;
    double feeValue() const;
    double amountValue() const;
    double usedValue() const;
    ShootRules shoot() const;
    // The longest shoot day a client can set, in hours.
    static constexpr double maxDayHours = 24;
    // The first reason a number field (the retainer's only while it is on) can't be saved,
    // empty when every one reads.
    QString problem() const;
    QString longDaysExample() const;
    // A name with something visible in it, every number read, and no retainer problem.
    bool canSave() const;
    // Why the retainer can't be saved (its end lies before its start); empty when it can.
    QString retainerProblem() const;
    std::optional<Retainer> retainer() const;
    QString summary() const;
    QString clientName() const { return name(); }

    // The open panel; the picked file goes to setLogoFrom.
    void chooseLogo();
    // Loads the file and opens the framing, or flags the error.
    void setLogoFrom(const QString& path);
    void reframe();
    void applyFrame(const LogoFrame& f);
    void removeLogo();
    // Closes the framing sheet without using its frame.
    void cancelFraming();

    // The open panel behind chooseLogo (tests replace it); the chosen path, none on cancel.
    std::function<std::optional<QString>()> pickFile;
    // "Now" for the retainer's usedAsOf (tests pin it); empty = the wall clock.
    std::function<double()> clock;

private:
    double now() const;
    double oldUsed_ = 0;
    double oldAsOf_ = 0;
};
