// The CSV time log of one project.
#include "store/store.h"

#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "foundation/text_helpers.h"
#include "store/cost_model.h"
#include "store/extras.h"
#include "store/sql_statement.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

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
                fmtHMS(static_cast<double>(seconds)), QString::number(seconds)});
}

}  // namespace

QString Store::csv(const QString& project) {
    std::lock_guard lock(mutex_);

    // ---- reading ----
    const std::vector<Revision> revs = revisionsLocked(project);
    auto revisionLabel = [&revs](double t) {
        QString label = QStringLiteral("Original");
        for (const Revision& r : revs) {
            if (r.started <= t) label = r.title();
            else break;
        }
        return label;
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
    std::vector<Piece> pieces;
    {
        SqlStatement st(db_,
                        "SELECT category, start, end, manual, note, end_reason FROM segments "
                        "WHERE project=? ORDER BY start",
                        {Val(project)});
        while (st.next()) {
            const auto cat = fromRaw<Category>(st.text(0));
            const double start = st.real(1);
            const double end = st.real(2);
            if (!cat || end - start < 0.5) continue;
            const bool manual = st.flag(3);
            const QString note = st.text(4);
            const std::optional<QString> reason = st.optText(5);
            double s = start;
            // Cut at most kMaxDaysPerRow days from one row: a damaged row ending far in the
            // future must not stall the export.
            for (int n = 0; s < end && n < kMaxDaysPerRow; ++n) {
                const double day = LocalCalendar::startOfDay(s);
                double next = LocalCalendar::nextDay(day);
                if (!(next > s)) next = s + 86400.0;
                const bool last = end <= next;
                Piece p;
                p.cat = *cat;
                p.start = s;
                p.end = last ? end : next;
                p.worked = p.end - p.start;
                p.manual = manual;
                p.note = note;
                if (last) p.reason = reason;
                p.revision = revisionLabel(s);
                p.day = day;
                pieces.push_back(p);
                s = p.end;
            }
        }
    }

    // Totals per revision label and task, and of the whole project, in whole seconds.
    std::map<QString, std::map<Category, qint64>> labelTotals;
    std::map<Category, qint64> allTotals;
    for (const Piece& p : pieces) {
        const qint64 s = wholeSeconds(p.worked);
        labelTotals[p.revision][p.cat] += s;
        allTotals[p.cat] += s;
    }

    // Sessions: runs of tracked pieces with no stop between them.
    std::vector<Piece> sessions;
    const double idle = static_cast<double>(Settings::shared().idleSeconds());
    for (const Piece& p : pieces) {
        if (!sessions.empty()) {
            Piece& s = sessions.back();
            const double gap = p.start - s.end;
            if (!s.manual && !p.manual && s.cat == p.cat && s.revision == p.revision && s.day == p.day &&
                !endsSession(s.reason) && gap < idle) {
                s.end = p.end;
                s.reason = p.reason;
                s.worked += p.worked;
                s.breaks += std::max(gap, 0.0);
                continue;
            }
        }
        sessions.push_back(p);
    }

    // Day summary, unrounded.
    std::map<double, std::map<Category, double>> days;
    for (const Piece& p : pieces) days[p.day][p.cat] += p.worked;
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
    QStringList lines;

    if (!client.isEmpty()) lines << row({QStringLiteral("Client"), client});

    if (!pieces.empty()) {
        lines << QStringLiteral("Day summary");
        QStringList header{QStringLiteral("Date")};
        for (Category c : columns) header << rawValue(c);
        header << QStringLiteral("Total");
        lines << header.join(QLatin1Char(';'));
        for (const auto& [day, perCat] : days) {
            QStringList fields{dateText(day)};
            for (Category c : columns) {
                const auto it = perCat.find(c);
                const double s = it == perCat.end() ? 0.0 : it->second;
                fields << (s >= 1 ? fmtHMS(s) : QString());
            }
            double sum = 0;
            for (const auto& [c, s] : perCat) sum += s;
            fields << fmtHMS(sum);
            lines << row(fields);
        }
        lines << QString();
    }

    lines << QStringLiteral(
        "Project;Revision;Date;Start;End;Phase;Category;Worked;Seconds;Breaks;Ended by;Added by hand;Note");
    for (const Piece& s : sessions) {
        const qint64 secs = wholeSeconds(s.worked);
        if (secs < 1) continue;
        lines << row({project, s.revision, dateText(s.start), timeText(s.start), timeText(s.end),
                      phaseName(s.cat), rawValue(s.cat), fmtHMS(static_cast<double>(secs)),
                      QString::number(secs), s.breaks >= 1 ? fmtHMS(s.breaks) : QString(),
                      s.manual ? QString() : endedBy(s.reason), s.manual ? QStringLiteral("yes") : QString(),
                      s.note});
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

    return QStringLiteral("\uFEFF") + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
