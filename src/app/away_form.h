#pragma once

// The "Welcome back" question: the away period the tracker reported, the time already
// counted today before it, and the note the user may type. Plus the texts each of the
// three answers shows and the note Count as Admin stores.

#include "foundation/category.h"
#include "store/records.h"

#include <QObject>
#include <QString>

#include <vector>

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

// What already covers part of an away period (a hand-added entry, a render that ran): the
// seconds of the period it takes, and the rows named for the banner.
struct Covered {
    double seconds = 0;
    QString names;  // "the hand-added Filming entry on Kestrel Bay (09:00–17:00)", …
    bool operator==(const Covered&) const = default;
};
// `rows` are the rows overlapping [start, end); `uncounted` the seconds no row covers.
Covered covered(const std::vector<SegmentRow>& rows, double start, double end, double uncounted);

// `away` and `counted` as captured when the question opened.
BannerText discardBanner(const QString& project, double away, double counted, double start);
// `kept` is what was written, `today` the project's post-production time today after it,
// `covered` what had already covered the rest of the period [start, end).
BannerText keepBanner(const QString& project, Category category, double kept, double today,
                      const Covered& covered = {}, double start = 0, double end = 0);
BannerText adminBanner(const QString& project, double kept, double today, const Covered& covered = {},
                       double start = 0, double end = 0);
// Keep or Count as Admin when the database took no row: today stays as it was.
BannerText notSavedBanner(const QString& project, double away, double counted);

}  // namespace AwayAnswer
