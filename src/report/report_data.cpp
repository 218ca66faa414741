/*
 * Collects what the PDF overview is drawn from and keeps its export choices. reportData takes the
 * project's figures from AppModel, picks the days that count, has the store split them by task and
 * derives the span from the first and last of them. The include switches live in the settings as a
 * map of keys, so one can be changed without the others. ReportLogo::save writes the PNG that
 * custom and forReport later load.
 */
#include "report/report_data.h"

#include "foundation/brand.h"
#include "foundation/data_directory.h"
#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "foundation/whole_file.h"
#include "model/app_model.h"
#include "model/app_section.h"
#include "store/store.h"

#include <QBuffer>
#include <QDir>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QString dayText(double day) {
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(qint64(std::floor(day))),
                              QStringLiteral("d MMM yyyy"));
}

}  // namespace

// Two equal day starts give a single date. In a range the last day is written with its year, while
// the first goes through completedDate with now.
QString reportSpan(std::optional<double> first, std::optional<double> last, double now) {
    if (!first || !last) return QStringLiteral("no time tracked yet");
    if (*first == *last) return dayText(*first);
    return completedDate(*first, now) + QStringLiteral(" \u2013 ") + dayText(*last);
}

ReportData reportData(Store& store, const QString& project, double now) {
    ReportData d;
    d.project = project;
    const std::optional<ProjectInfo> info = store.projectInfo(project);
    // The same figures as the project page: the time up to now, a day not begun yet left out.
    StatsProjectData figures = AppModel::projectFigures(store, project, info, now);
    d.cats = std::move(figures.cats);

    // Days under a minute are dropped here once. The windows, the day list, the count and the span
    // are all built from this list, so they agree with each other.
    std::vector<double> starts;
    for (const auto& [start, seconds] : figures.days)
        if (seconds >= 60) starts.push_back(start);
    // The span takes the front as the first day and the back as the last, and the report's days
    // are promised oldest first; both rest on this order.
    std::sort(starts.begin(), starts.end());
    // A day runs to the next local midnight, so a 23- or 25-hour day is counted whole and no time
    // of the next day is added to it.
    std::vector<std::pair<double, double>> windows;
    windows.reserve(starts.size());
    // For today the window closes one second after now instead of at midnight.
    for (double start : starts) windows.emplace_back(start, std::min(LocalCalendar::nextDay(start), now + 1));
    std::vector<CategorySeconds> perDay = store.projectWindowTotals(project, windows);
    // Pairs by index, so the totals must come back one for each window and in the same order.
    for (std::size_t i = 0; i < starts.size(); ++i) d.days.push_back({starts[i], std::move(perDay[i])});

    d.revisions = store.revisionStats(project);
    if (info && info->clientID) {
        for (const Client& c : store.clients())
            if (c.id == *info->clientID) {
                d.client = c.name;
                break;
            }
    }
    d.span = reportSpan(starts.empty() ? std::nullopt : std::optional<double>(starts.front()),
                        starts.empty() ? std::nullopt : std::optional<double>(starts.back()), now);
    d.dayCount = int(starts.size());
    // The first entry is the original cut, so there is a current revision only from the second
    // entry on.
    if (d.revisions.size() >= 2) d.revision = d.revisions.back().title;
    if (info) d.completedAt = info->completedAt;
    d.cost = std::move(figures.cost);
    d.extras = store.extras(project);
    d.rate = info ? info->rate : 0;
    return d;
}

void ReportOptions::save() const {
    Settings::shared().setReportInclude({{QStringLiteral("dayByDay"), dayByDay},
                                         {QStringLiteral("timeSplit"), timeSplit},
                                         {QStringLiteral("revisions"), revisions},
                                         {QStringLiteral("extras"), extras},
                                         {QStringLiteral("showRates"), showRates}});
}

ReportOptions ReportOptions::saved() {
    Settings& settings = Settings::shared();
    const std::map<QString, bool> stored = settings.reportInclude();
    auto get = [&](const char* key, bool missing) {
        const auto it = stored.find(QString::fromLatin1(key));
        return it == stored.end() ? missing : it->second;
    };
    ReportOptions o;
    o.dayByDay = get("dayByDay", true);
    o.timeSplit = get("timeSplit", true);
    o.revisions = get("revisions", true);
    o.extras = get("extras", true);
    o.showRates = get("showRates", !settings.reportHideRates());
    return o;
}

void ReportOptions::setHideRates(bool hide) {
    Settings& settings = Settings::shared();
    settings.setReportHideRates(hide);
    std::map<QString, bool> stored = settings.reportInclude();
    const auto it = stored.find(QStringLiteral("showRates"));
    // With no stored choice, saved() already derives showRates from the preference just set, so no
    // key is created; one would fix the choice instead of following the preference.
    if (it == stored.end() || it->second == !hide) return;
    it->second = !hide;
    settings.setReportInclude(stored);
}

namespace ReportLogo {

QString path() { return QDir(dataDirectory()).filePath(QStringLiteral("report-logo.png")); }

bool save(const QImage& image) {
    if (image.isNull()) return false;
    QImage square(256, 256, QImage::Format_ARGB32_Premultiplied);
    if (square.isNull()) return false;
    square.fill(Qt::transparent);
    QSizeF size = image.deviceIndependentSize();
    const double w = size.width(), h = size.height();
    // The largest scale at which both sides fit: 512 × 128 gets 0.5 and lands as 256 × 64 at (0,
    // 96). Smaller images are enlarged. The lower bound of 1 avoids a division by zero.
    const double s = std::min(256.0 / std::max(w, 1.0), 256.0 / std::max(h, 1.0));
    {
        // The inner block ends the painter before the square is converted and encoded.
        QPainter p(&square);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF((256 - w * s) / 2, (256 - h * s) / 2, w * s, h * s), image);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!square.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG") || png.isEmpty())
        return false;
    // A failed write is reported: the settings row would otherwise show a logo that the next
    // report cannot find. The file is replaced whole or not at all.
    QDir().mkpath(dataDirectory());
    // writeWholeFile gives a true value on failure, hence the negation.
    return !writeWholeFile(path(), png);
}

std::optional<QImage> custom() {
    QImage image;
    if (!image.load(path(), "PNG") || image.isNull()) return std::nullopt;
    return image;
}

// Only the mark has a fallback, the menu bar mark. A custom logo that cannot be loaded leaves the
// report without one, as does an unknown choice.
std::optional<QImage> forReport() {
    const QString choice = Settings::shared().reportLogo();
    if (choice == QLatin1String("custom")) return custom();
    if (choice == QLatin1String("mark")) {
        if (auto mark = Brand::mark(true)) return mark;
        return Brand::menuBarMark();
    }
    return std::nullopt;
}

}  // namespace ReportLogo
