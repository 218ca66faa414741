#pragma once

// What the one-page PDF overview of a project is drawn from: the project's data as read from
// the store at the moment of saving, the export's include switches, and the custom report logo.

#include "foundation/category.h"
#include "store/cost_model.h"
#include "store/records.h"

#include <QImage>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class Store;

// One day with tracked time: the local start of the day and its seconds per task.
struct ReportDay {
    double day = 0;
    std::map<Category, double> cats;

    bool operator==(const ReportDay&) const = default;
};

struct ReportData {
    QString project;
    std::optional<QString> client;
    QString span;       // the worked period, or "no time tracked yet"
    int dayCount = 0;   // days with at least 60 s of tracked time
    std::optional<QString> revision;    // the current revision's title, when there is one
    std::optional<double> completedAt;
    ProjectCost cost;
    std::vector<Extra> extras;          // newest date first, then highest id
    std::map<Category, double> cats;    // all-time seconds per task
    std::vector<ReportDay> days;        // qualifying days, oldest first
    std::vector<RevisionStat> revisions;  // the original cut first, the current one last
    double rate = 0;
};

// Reads a project's report data from the store. now: the current instant (tests pass their own).
ReportData reportData(Store& store, const QString& project, double now);

// The worked period's text from the earliest and latest qualifying day starts (none when no
// day qualifies). now decides which dates lie in the current year.
QString reportSpan(std::optional<double> first, std::optional<double> last, double now);

// The export's five include switches, remembered in the "reportInclude" preference.
struct ReportOptions {
    bool dayByDay = true;
    bool timeSplit = true;
    bool revisions = true;
    bool extras = true;
    bool showRates = true;

    // Stores exactly the five switches.
    void save() const;
    // The switches as last stored; a missing key is on, except "showRates", which follows
    // the opposite of "Hide my rates" until the sheet has stored a choice.
    static ReportOptions saved();
    // Turns "Hide my rates" on or off; a "Show my rates" the sheet stored follows it, so the
    // next export leaves the rates out (or in) until the sheet stores another choice.
    static void setHideRates(bool hide);

    bool operator==(const ReportOptions&) const = default;
};

// The custom report logo, "report-logo.png" in the data folder (256 × 256 px with
// transparency), and which logo the report's top bar shows ("none", "mark" or "custom").
namespace ReportLogo {
QString path();
// Fits the image into the 256 px square, centred, and writes it. False when no PNG could be
// made or the file could not be written.
bool save(const QImage& image);
// The stored custom logo; none when the file is missing or unreadable.
std::optional<QImage> custom();
// The image the report's top bar shows, by the "reportLogo" preference.
std::optional<QImage> forReport();
}  // namespace ReportLogo
