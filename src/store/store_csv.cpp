// The CSV time log of one project.
#include "store/store.h"

#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "foundation/text_helpers.h"
#include "store/cost_model.h"
#include "store/extras.h"
#include "store/sql_statement.h"
#include "store/start_order.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// One tracked or hand-added stretch within one local day, or a session of merged pieces.
struct Piece {
    Category cat = Category::editing;
    double start = 0;
    double end = 0;
    double worked = 0;
    double breaks = 0;
    bool manual = false;
    QString note;
    std::optional<QString> reason;
    QString revision;
    double day = 0;
};

// The most local days one segment is cut into: a guard against damaged rows only, far beyond
// any real entry.
constexpr int kMaxDaysPerRow = 366;

// Whole seconds, halves away from zero.
qint64 wholeSeconds(double seconds) { return static_cast<qint64>(std::llround(seconds)); }

QString dateText(double t) { return LocalCalendar::toDateTime(t).toString(QStringLiteral("yyyy-MM-dd")); }
QString timeText(double t) { return LocalCalendar::toDateTime(t).toString(QStringLiteral("HH:mm:ss")); }

// The file's text as it is written: the byte-order mark, then every line ended by CR LF.
class Lines {
public:
    Lines() : text_(QStringLiteral("\uFEFF")) {}
    Lines& operator<<(const QString& line) {
        text_ += line;
        text_ += QLatin1String("\r\n");
        return *this;
    }
    // A line written in place, ended by endLine().
    QString& open() { return text_; }
    void endLine() { text_ += QLatin1String("\r\n"); }
    void reserve(qsizetype size) { text_.reserve(size); }
    QString take() { return std::move(text_); }

private:
    QString text_;
};

// Two digits of 0 … 99 at p; returns the end.
char* twoDigits(char* p, qint64 n) {
    *p++ = char('0' + n / 10);
    *p++ = char('0' + n % 10);
    return p;
}

// fmtHMS's text ("%lld:%02lld:%02lld" of the whole seconds, cut towards zero, none below 0),
// written without printf: a long log has hundreds of thousands of them.
QString hmsText(double seconds) {
    qint64 s = 0;
    if (!std::isnan(seconds) && seconds > 0)
        s = seconds >= 9223372036854775807.0 ? std::numeric_limits<qint64>::max() : static_cast<qint64>(seconds);
    char buffer[40];
    char* p = std::to_chars(buffer, buffer + 24, s / 3600).ptr;
    *p++ = ':';
    p = twoDigits(p, s % 3600 / 60);
    *p++ = ':';
    p = twoDigits(p, s % 60);
    return QString::fromLatin1(buffer, p - buffer);
}

// The local day holding an instant, and the texts of instants on it. A log has thousands of
// rows on a few hundred days: the calendar is asked once per day, and on a day of 24 hours at
// one offset the wall time is the time since midnight. The last two days are kept, since a
// session ending at midnight is followed by one starting on the day before's next.
class LocalDays {
public:
    struct Day {
        double start = 0, next = 0;
        qint64 startMs = 0;
        bool even = false;  // 24 hours at one offset from UTC
        QString date;
    };

    // The day holding t.
    const Day& of(double t) {
        for (const Day& d : days_)
            if (d.start <= t && t < d.next) return d;
        Day d;
        d.start = LocalCalendar::startOfDay(t);
        d.next = LocalCalendar::nextDay(d.start);
        if (!(d.next > t)) d.next = t + 86400.0;
        d.startMs = qint64(std::llround(d.start * 1000.0));
        const QDateTime first = LocalCalendar::toDateTime(d.start);
        d.even = d.next - d.start == 86400.0 && d.start == std::floor(d.start) &&
                 first.time() == QTime(0, 0) &&
                 first.offsetFromUtc() == LocalCalendar::toDateTime(d.next - 1).offsetFromUtc();
        d.date = first.toString(QStringLiteral("yyyy-MM-dd"));
        std::swap(days_[0], days_[1]);
        days_[0] = std::move(d);
        return days_[0];
    }
    QString date(double t) { return of(t).date; }
    // HH:mm:ss of the whole milliseconds of t, as dateText's clock shows it.
    QString time(double t) {
        const Day& d = of(t);
        const double ms = std::floor(t * 1000.0);
        if (!d.even || std::isnan(ms)) return timeText(t);
        const qint64 s = (qint64(ms) - d.startMs) / 1000;
        if (s < 0 || s >= 86400) return timeText(t);
        char buffer[8];
        char* p = twoDigits(buffer, s / 3600);
        *p++ = ':';
        p = twoDigits(p, s / 60 % 60);
        *p++ = ':';
        p = twoDigits(p, s % 60);
        return QString::fromLatin1(buffer, p - buffer);
    }

private:
    Day days_[2];
};

// "%.2f" with a decimal comma, no grouping, no currency sign.
QString decimalText(double x) {
    return QString::asprintf("%.2f", x).replace(QLatin1Char('.'), QLatin1Char(','));
}

bool endsSession(const std::optional<QString>& reason) {
    if (!reason) return false;
    static const QStringList stops{QStringLiteral("pause"),    QStringLiteral("idle"),
                                   QStringLiteral("switch"),   QStringLiteral("revision"),
                                   QStringLiteral("stop"),     QStringLiteral("completed")};
    return stops.contains(*reason);
}

QString endedBy(const std::optional<QString>& reason) {
    if (!reason) return QString();
    static const std::map<QString, QString> names{
        {QStringLiteral("pause"), QStringLiteral("Pause")},
        {QStringLiteral("idle"), QStringLiteral("Inactive")},
        {QStringLiteral("switch"), QStringLiteral("Task change")},
        {QStringLiteral("revision"), QStringLiteral("New revision")},
        {QStringLiteral("stop"), QStringLiteral("Resolve closed")},
        {QStringLiteral("completed"), QStringLiteral("Project completed")}};
    const auto it = names.find(*reason);
    return it == names.end() ? QString() : it->second;
}

// A data row: every field through csvField.
QString row(const QStringList& fields) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields) out << csvField(f);
    return out.join(QLatin1Char(';'));
}

QString totalsRow(const QString& project, const QString& label, const QString& title, qint64 seconds) {
    return row({project, label, QString(), QString(), QString(), QString(), title,
                hmsText(static_cast<double>(seconds)), QString::number(seconds)});
}

}  // namespace

QString Store::csv(const QString& project) {
    std::lock_guard lock(mutex_);

    // ---- reading ----
    const std::vector<Revision> revs = revisionsLocked(project);
    std::vector<std::pair<double, QString>> titles;  // the revisions' starts and titles, in order
    titles.reserve(revs.size());
    for (const Revision& r : revs) titles.emplace_back(r.started, r.title());
    const QString original = QStringLiteral("Original");
    auto revisionLabel = [&titles, &original](double t) -> const QString& {
        const QString* label = &original;
        for (const auto& [started, title] : titles) {
            if (started <= t) label = &title;
            else break;
        }
        return *label;
    };

    QString client;
    {
        SqlStatement st(db_,
                        "SELECT c.name FROM projects p JOIN clients c ON c.id = p.client_id "
                        "WHERE p.project=?",
                        {Val(project)});
        if (st.next()) client = st.text(0);
    }

    // Time after now (a planned filming day) is not worked yet: the log lists every stored row,
    // the cost below bills the time up to now.
    const double upTo = now() + 1;
    LocalDays localDays;
    bool anyPiece = false;
    // Totals per revision label and task, and of the whole project, in whole seconds.
    std::map<QString, std::map<Category, qint64>> labelTotals;
    std::map<Category, qint64> allTotals;
    // Sessions: runs of tracked pieces with no stop between them.
    std::vector<Piece> sessions;
    const double idle = static_cast<double>(Settings::shared().idleSeconds());
    // Day summary, unrounded.
    std::map<double, std::map<Category, double>> days;
    // Each piece, in start order, goes into every one of them as it is cut.
    const auto add = [&](Piece&& p) {
        anyPiece = true;
        const qint64 whole = wholeSeconds(p.worked);
        labelTotals[p.revision][p.cat] += whole;
        allTotals[p.cat] += whole;
        days[p.day][p.cat] += p.worked;
        if (!sessions.empty()) {
            Piece& s = sessions.back();
            const double gap = p.start - s.end;
            if (!s.manual && !p.manual && s.cat == p.cat && s.revision == p.revision && s.day == p.day &&
                !endsSession(s.reason) && gap < idle) {
                s.end = p.end;
                s.reason = p.reason;
                s.worked += p.worked;
                s.breaks += std::max(gap, 0.0);
                return;
            }
        }
        sessions.push_back(std::move(p));
    };
    {
        struct Row {
            Category cat;
            double start, end;
            bool manual;
            QString note;
            std::optional<QString> reason;
        };
        std::vector<Row> rows;
        std::vector<std::size_t> runs{0};  // where each task's rows begin
        const auto read = [&rows, &runs](SqlStatement& st) {
            QByteArray lastText;  // most rows share their task with the row before
            std::optional<Category> lastCat;
            std::vector<std::pair<QByteArray, QString>> reasons;  // a few texts, on most rows
            while (st.next()) {
                const auto text = [&st](int col) {
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), col));
                    return QByteArrayView(p ? p : "", sqlite3_column_bytes(st.handle(), col));
                };
                if (const QByteArrayView raw = text(0); raw != lastText) {
                    lastText = raw.toByteArray();
                    lastCat = fromRaw<Category>(QString::fromUtf8(lastText));
                    if (runs.back() != rows.size()) runs.push_back(rows.size());
                }
                const double start = st.real(1);
                const double end = st.real(2);
                if (!lastCat || end - start < 0.5) continue;
                std::optional<QString> reason;
                if (!st.isNull(5)) {
                    const QByteArrayView raw = text(5);
                    auto it = std::find_if(reasons.begin(), reasons.end(),
                                           [raw](const auto& known) { return known.first == raw; });
                    if (it == reasons.end()) {
                        reasons.emplace_back(raw.toByteArray(), QString::fromUtf8(raw));
                        it = reasons.end() - 1;
                    }
                    reason = it->second;
                }
                rows.push_back(Row{*lastCat, start, end, st.flag(3), st.text(4), std::move(reason)});
            }
            runs.push_back(rows.size());
        };
        // The project's rows by its index, merged into start order (start_order.h).
        std::vector<std::size_t> order;
        SqlStatement indexed(db_,
                             "SELECT category, start, end, manual, note, end_reason FROM segments "
                             "INDEXED BY seg_project WHERE project=?",
                             {Val(project)});
        if (indexed.ok()) {
            read(indexed);
            order = mergedStartOrder(runs, [&rows](std::size_t i) { return rows[i].start; });
        } else {
            SqlStatement st(db_,
                            "SELECT category, start, end, manual, note, end_reason FROM segments "
                            "WHERE project=? ORDER BY start",
                            {Val(project)});
            read(st);
            order.resize(rows.size());
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        }
        sessions.reserve(rows.size() / 2);
        for (const std::size_t at : order) {
            const Row& row = rows[at];
            const double end = row.end;
            double s = row.start;
            // Cut at most kMaxDaysPerRow days from one row: a damaged row ending far in the
            // future must not stall the export.
            for (int n = 0; s < end && n < kMaxDaysPerRow; ++n) {
                const LocalDays::Day& local = localDays.of(s);
                const double next = local.next;
                const bool last = end <= next;
                Piece p;
                p.cat = row.cat;
                p.start = s;
                p.end = last ? end : next;
                p.worked = p.end - p.start;
                p.manual = row.manual;
                p.note = row.note;
                if (last) p.reason = row.reason;
                p.revision = revisionLabel(s);
                p.day = local.start;
                s = p.end;
                add(std::move(p));
            }
        }
    }

    std::vector<Category> columns;
    for (Category c : Categories::allCases) {
        const auto it = allTotals.find(c);
        if (it != allTotals.end() && it->second >= 1) columns.push_back(c);
    }

    // Cost: priced from the seconds up to now, with the billing factors of those seconds (the
    // rows and totals above are whole seconds), filming by the day by the shared rule: the same
    // figures as the model's.
    const CategorySeconds cats = projectTotalsLocked(project, 0, upTo);
    std::optional<ProjectInfo> info = projectInfoLocked(project);
    if (info && rounds_) info->applyBilling(cats);
    std::optional<ByDayFilming> byDay;
    if (const auto film = byDayFilmingLocked(0, upTo, &project); !film.empty()) byDay = film.begin()->second;
    const auto filmIt = cats.find(Category::filming);
    const ProjectCost cost(info, cats, billedFilmDays(filmIt == cats.end() ? 0.0 : filmIt->second, byDay));

    std::vector<Extra> extraRows;
    {
        SqlStatement st(db_,
                        "SELECT kind, date, note, amount, distance, distance_rate, return_trip "
                        "FROM extras WHERE project=? ORDER BY date, id",
                        {Val(project)});
        while (st.next()) {
            Extra e;
            e.project = project;
            e.kind = fromRaw<ExtraKind>(st.text(0)).value_or(ExtraKind::other);
            e.date = st.real(1);
            e.note = st.text(2);
            e.amount = st.real(3);
            e.distance = st.real(4);
            e.distanceRate = st.real(5);
            e.returnTrip = st.flag(6);
            extraRows.push_back(e);
        }
    }

    const QString noteText = noteLocked(project);

    // ---- writing ----
    Lines lines;
    lines.reserve(qsizetype(sessions.size()) * 120 + 4096);

    if (!client.isEmpty()) lines << row({QStringLiteral("Client"), client});

    if (anyPiece) {
        lines << QStringLiteral("Day summary");
        QStringList header{QStringLiteral("Date")};
        for (Category c : columns) header << rawValue(c);
        header << QStringLiteral("Total");
        lines << header.join(QLatin1Char(';'));
        for (const auto& [day, perCat] : days) {
            QStringList fields{localDays.date(day)};
            for (Category c : columns) {
                const auto it = perCat.find(c);
                const double s = it == perCat.end() ? 0.0 : it->second;
                fields << (s >= 1 ? hmsText(s) : QString());
            }
            double sum = 0;
            for (const auto& [c, s] : perCat) sum += s;
            fields << hmsText(sum);
            lines << row(fields);
        }
        lines << QString();
    }

    lines << QStringLiteral(
        "Project;Revision;Date;Start;End;Phase;Category;Worked;Seconds;Breaks;Ended by;Added by hand;Note");
    {
        // Every field goes through csvField, as row() does; the texts many rows share are made
        // once. Dates, clock times and durations are digits and separators, which it leaves.
        const QString projectField = csvField(project);
        std::map<QString, QString> labelFields;
        std::map<Category, QString> taskFields;  // phase;task
        for (const Piece& s : sessions) {
            const qint64 secs = wholeSeconds(s.worked);
            if (secs < 1) continue;
            auto label = labelFields.find(s.revision);
            if (label == labelFields.end()) label = labelFields.emplace(s.revision, csvField(s.revision)).first;
            auto task = taskFields.find(s.cat);
            if (task == taskFields.end())
                task = taskFields
                           .emplace(s.cat, csvField(phaseName(s.cat)) + QLatin1Char(';') + csvField(rawValue(s.cat)))
                           .first;
            QString& line = lines.open();
            const QLatin1Char sep(';');
            line += projectField;
            line += sep;
            line += label->second;
            line += sep;
            line += localDays.date(s.start);
            line += sep;
            line += localDays.time(s.start);
            line += sep;
            line += localDays.time(s.end);
            line += sep;
            line += task->second;
            line += sep;
            line += hmsText(static_cast<double>(secs));
            line += sep;
            line += QString::number(secs);
            line += sep;
            if (s.breaks >= 1) line += hmsText(s.breaks);
            line += sep;
            if (!s.manual) line += csvField(endedBy(s.reason));
            line += sep;
            if (s.manual) line += QLatin1String("yes");
            line += sep;
            line += csvField(s.note);
            lines.endLine();
        }
    }

    if (!revs.empty()) {
        lines << QString();
        QStringList labels{QStringLiteral("Original")};
        for (const Revision& r : revs)
            if (!labels.contains(r.title())) labels << r.title();
        for (const QString& label : labels) {
            const auto it = labelTotals.find(label);
            if (it == labelTotals.end()) continue;
            qint64 sum = 0;
            for (Category c : Categories::allCases) {
                const auto ct = it->second.find(c);
                if (ct == it->second.end() || ct->second <= 0) continue;
                lines << totalsRow(project, label, QStringLiteral("Total ") + rawValue(c), ct->second);
                sum += ct->second;
            }
            lines << totalsRow(project, label, QStringLiteral("Total"), sum);
        }
    }

    lines << QString();
    {
        qint64 sum = 0;
        for (Category c : Categories::allCases) {
            const auto it = allTotals.find(c);
            const qint64 s = it == allTotals.end() ? 0 : it->second;
            lines << totalsRow(project, QStringLiteral("All"), QStringLiteral("Total ") + rawValue(c), s);
            sum += s;
        }
        lines << totalsRow(project, QStringLiteral("All"), QStringLiteral("Total"), sum);
    }

    const bool hasExtras = !extraRows.empty() || cost.extrasCount > 0;
    const bool anyRate =
        std::any_of(cost.lines.begin(), cost.lines.end(), [](const PhaseLine& l) { return l.rate > 0; });
    if (cost.lines.size() > 1 || anyRate || hasExtras) {
        lines << QString();
        lines << QStringLiteral("Phase;Quoted;Used;Billed;Unit;Rate;Quoted amount;Billed amount");
        for (const PhaseLine& l : cost.lines) {
            lines << row({l.name, decimalText(l.quoted), decimalText(l.used), decimalText(l.billed()), l.unit(),
                          decimalText(l.rate), decimalText(l.quotedMoney()), decimalText(l.usedMoney())});
        }
        const QString e;
        if (hasExtras) lines << row({QStringLiteral("Extras"), e, e, e, e, e, e, decimalText(cost.extras)});
        lines << row({QStringLiteral("Total to charge"), e, e, e, e, e, decimalText(cost.quotedMoney()),
                      decimalText(cost.totalToCharge())});
        lines << row({QStringLiteral("Currency"), Settings::shared().currency()});
    }

    if (!extraRows.empty()) {
        lines << QString();
        lines << QStringLiteral("Extras;Date;Type;Description;Amount");
        for (const Extra& x : extraRows) {
            QStringList parts;
            if (!x.note.isEmpty()) parts << x.note;
            if (x.kind == ExtraKind::driving) {
                const QString distance = x.distanceText();
                if (!distance.isEmpty()) parts << distance;
            }
            lines << row({project, dateText(x.date), label(x.kind), parts.join(QStringLiteral(" \u00B7 ")),
                          decimalText(x.amount)});
        }
    }

    if (!noteText.isEmpty()) {
        lines << QString();
        lines << row({QStringLiteral("Notes"), noteText});
    }

    return lines.take();
}
