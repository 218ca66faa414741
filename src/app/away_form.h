#pragma once

// The "Welcome back" question: the away period the tracker reported, the time already
// counted today before it, and the note the user may type. Plus the texts each of the
// three answers shows and the note Count as Admin stores.

#include "foundation/category.h"

#include <QObject>
#include <QString>

class Store;

// An instant as "HH:mm" in the local time zone.
QString clockText(double instant);

class AwayForm : public QObject {
    Q_OBJECT

public:
    AwayForm(const QString& project, Category category, double start, double end, double counted,
             QObject* parent = nullptr);

    const QString project;
    const Category category;
    const double start;  // the last keyboard or mouse input: counting stopped here
    const double end;    // the user came back
    const double counted;  // post-production seconds of the project today before start

    // end − start.
    double seconds() const { return end - start; }

    const QString& note() const { return note_; }
    // Stores the note and emits changed() (also when it is unchanged).
    void setNote(const QString& note);

    // The project's post-production seconds from the start of `now`'s day up to `start`
    // (0 when the away period began before today).
    static double countedToday(Store& store, const QString& project, double start, double now);

signals:
    void changed();

private:
    QString note_;
};

// What the banner says after each answer, and what Count as Admin stores.
namespace AwayAnswer {

struct BannerText {
    QString title;
    QString body;
    bool operator==(const BannerText&) const = default;
};

// The note stored with Keep.
QString keepNote();
// The typed note without white space or line breaks at its ends; "Away from Resolve"
// when nothing is left.
QString adminNote(const QString& typed);

// `away` and `counted` as captured when the question opened.
BannerText discardBanner(const QString& project, double away, double counted, double start);
BannerText keepBanner(const QString& project, Category category, double away, double counted);
BannerText adminBanner(const QString& project, double away, double counted);
// Keep or Count as Admin when the database took no row: today stays as it was.
BannerText notSavedBanner(const QString& project, double away, double counted);

}  // namespace AwayAnswer
