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

#include <QStringDecoder>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <deque>
#include <limits>

namespace {

// The most local days one segment is cut into: a guard against damaged rows only, far beyond
// any real entry.
constexpr int kMaxDaysPerRow = 366;
constexpr std::size_t kTasks = Categories::allCases.size();

// Whole seconds, halves away from zero.
qint64 wholeSeconds(double seconds) { return static_cast<qint64>(std::llround(seconds)); }

QString dateText(double t) { return LocalCalendar::toDateTime(t).toString(QStringLiteral("yyyy-MM-dd")); }
QString timeText(double t) { return LocalCalendar::toDateTime(t).toString(QStringLiteral("HH:mm:ss")); }

// Two digits of 0 … 99 at p; returns the end.
template <typename Char>
Char* twoDigits(Char* p, qint64 n) {
    *p++ = Char('0' + n / 10);
    *p++ = Char('0' + n % 10);
    return p;
}

// fmtHMS's text ("%lld:%02lld:%02lld" of the whole seconds, cut towards zero, none below 0) at p,
// written without printf: a long log has hundreds of thousands of them. At most 27 characters.
template <typename Char>
Char* hms(Char* p, double seconds) {
    qint64 s = 0;
    if (!std::isnan(seconds) && seconds > 0)
        s = seconds >= 9223372036854775807.0 ? std::numeric_limits<qint64>::max() : static_cast<qint64>(seconds);
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, s / 3600).ptr;
    for (const char* d = digits; d != end; ++d) *p++ = Char(*d);
    *p++ = Char(':');
    p = twoDigits(p, s % 3600 / 60);
    *p++ = Char(':');
    return twoDigits(p, s % 60);
}

QString hmsText(double seconds) {
    char16_t buffer[32];
    return QString(reinterpret_cast<const QChar*>(buffer), hms(buffer, seconds) - buffer);
}

// UTF-8 written in place into one buffer, every line ended by CR LF. A long log is written
// straight as the file's bytes: no text of it is kept in UTF-16 and converted afterwards.
class Text {
public:
    Text& operator<<(QStringView line) {
        put(line);
        endLine();
        return *this;
    }
    // Room for n more bytes at cursor().
    char* room(qsizetype n) {
        if (size_ + n > text_.size()) {
            text_.resize(std::max(size_ + n, text_.size() + text_.size() / 2 + 4096));
            data_ = text_.data();
        }
        return data_ + size_;
    }
    void advance(char* to) { size_ = to - data_; }
    void put(QByteArrayView v) {
        std::copy_n(v.data(), v.size(), room(v.size()));
        size_ += v.size();
    }
    void put(QStringView v) {
        char* p = room(v.size());
        for (const QChar c : v) {
            if (c.unicode() >= 0x80) return put(QByteArrayView(v.toUtf8()));
            *p++ = char(c.unicode());
        }
        size_ += v.size();
    }
    void put(char c) { *room(1) = c, ++size_; }
    void endLine() {
        char* p = room(2);
        p[0] = '\r', p[1] = '\n';
        size_ += 2;
    }
    void reserve(qsizetype n) { room(n); }
    // Puts head before everything written so far.
    void prepend(QByteArrayView head) {
        room(head.size());
        std::copy_backward(data_, data_ + size_, data_ + size_ + head.size());
        std::copy_n(head.data(), head.size(), data_);
        size_ += head.size();
    }
    QByteArray take() {
        text_.resize(size_);
        return std::move(text_);
    }

private:
    QByteArray text_;
    char* data_ = nullptr;
    qsizetype size_ = 0;
};

// The local day holding an instant, and the texts of instants on it. A log has thousands of
// rows on a few hundred days: the calendar is asked once per day, and on a day of 24 hours at
// one offset the wall time is the time since midnight. The last two days are looked at first,
// since a session ending at midnight is followed by one starting on the day before's next.
class LocalDays {
public:
    struct Day {
        double start = 0, next = 0;
        qint64 startMs = 0;
        bool even = false;  // 24 hours at one offset from UTC
        QString date;
    };

    // The day holding t; stays valid while the days last.
    const Day* of(double t) {
        for (const Day* d : recent_)
            if (d && d->start <= t && t < d->next) return d;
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
        days_.push_back(std::move(d));
        recent_[1] = recent_[0];
        recent_[0] = &days_.back();
        return recent_[0];
    }
    // HH:mm:ss of the whole milliseconds of t (on day d or the day after it), as timeText's
    // clock shows it.
    void putTime(Text& out, const Day* d, double t) {
        if (t >= d->next) d = of(t);
        const double ms = std::floor(t * 1000.0);
        const qint64 s = d->even && !std::isnan(ms) ? (qint64(ms) - d->startMs) / 1000 : -1;
        if (s < 0 || s >= 86400) {
            out.put(timeText(t));
            return;
        }
        char* p = twoDigits(out.room(8), s / 3600);
        *p++ = ':';
        p = twoDigits(p, s / 60 % 60);
        *p++ = ':';
        out.advance(twoDigits(p, s % 60));
    }

private:
    std::deque<Day> days_;
    const Day* recent_[2] = {nullptr, nullptr};
};

// "%.2f" with a decimal comma, no grouping, no currency sign.
QString decimalText(double x) {
    return QString::asprintf("%.2f", x).replace(QLatin1Char('.'), QLatin1Char(','));
}

bool endsSession(const QString& reason) {
    static const QStringList stops{QStringLiteral("pause"),    QStringLiteral("idle"),
                                   QStringLiteral("switch"),   QStringLiteral("revision"),
                                   QStringLiteral("stop"),     QStringLiteral("completed")};
    return stops.contains(reason);
}

QString endedBy(const QString& reason) {
    static const std::map<QString, QString> names{
        {QStringLiteral("pause"), QStringLiteral("Pause")},
        {QStringLiteral("idle"), QStringLiteral("Inactive")},
        {QStringLiteral("switch"), QStringLiteral("Task change")},
        {QStringLiteral("revision"), QStringLiteral("New revision")},
        {QStringLiteral("stop"), QStringLiteral("Resolve closed")},
        {QStringLiteral("completed"), QStringLiteral("Project completed")}};
    const auto it = names.find(reason);
    return it == names.end() ? QString() : it->second;
}

// The end reasons the rows carry (a few texts on most rows), each read once.
struct Reasons {
    struct Reason {
        QByteArray raw;
        bool endsSession;
        QByteArray field;  // the "Ended by" field, in UTF-8
    };
    std::vector<Reason> known;

    // The index of the reason raw; raw outlives no call.
    int of(QByteArrayView raw) {
        for (std::size_t i = 0; i < known.size(); ++i)
            if (known[i].raw == raw) return int(i);
        const QString text = QString::fromUtf8(raw);
        known.push_back(Reason{raw.toByteArray(), endsSession(text), csvField(endedBy(text)).toUtf8()});
        return int(known.size() - 1);
    }
};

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
    // The byte-order mark stays in the text, as in the file.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(csvBytes(project));
}

QByteArray Store::csvBytes(const QString& project) {
    std::lock_guard lock(mutex_);

    // ---- reading ----
    const std::vector<Revision> revs = revisionsLocked(project);
    // The revision labels, "Original" first, each text once: revisions of one title share it.
    QStringList labels{QStringLiteral("Original")};
    std::vector<std::pair<double, int>> starts;  // the revisions' starts and labels, in order
    starts.reserve(revs.size());
    for (const Revision& r : revs) {
        qsizetype at = labels.indexOf(r.title());
        if (at < 0) {
            at = labels.size();
            labels << r.title();
        }
        starts.emplace_back(r.started, int(at));
    }
    auto revisionLabel = [&starts](double t) {
        int label = 0;
        for (const auto& [started, at] : starts) {
            if (started <= t) label = at;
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

    // One tracked or hand-added stretch within one local day, or a session of merged pieces.
    struct Piece {
        double start = 0;
        double end = 0;
        double worked = 0;
        double breaks = 0;
        const LocalDays::Day* day = nullptr;
        int note = -1;    // in notes, or none
        int reason = -1;  // in reasons, or none
        int label = 0;    // in labels
        Category cat = Category::editing;
        bool manual = false;
        bool planned = false;  // after now: listed, counted in no total
    };
    struct Row {
        double start, end;
        int reason;  // in reasons, or none
        int note;    // in notes, or none
        Category cat;
        bool manual;
    };

    // Time after now (a planned filming day) is not worked yet: the log lists every stored row,
    // those after now marked "Planned" in their "Ended by" field; the day summary, the totals
    // and the cost count the time up to now, the same time.
    const double upTo = now() + 1;
    const QByteArray plannedField = csvField(QStringLiteral("Planned")).toUtf8();
    LocalDays localDays;
    Reasons reasons;
    bool anyPiece = false;
    // Totals per revision label and task, and of the whole project, in whole seconds.
    using TaskSeconds = std::array<qint64, kTasks>;
    std::vector<TaskSeconds> labelTotals(std::size_t(labels.size()), TaskSeconds{});
    std::vector<bool> labelUsed(std::size_t(labels.size()), false);
    TaskSeconds allTotals{};
    // Sessions: runs of tracked pieces with no stop between them, each written as it ends.
    std::optional<Piece> session;
    std::vector<QString> notes;
    Text lines;
    const QByteArray projectField = csvField(project).toUtf8();
    std::vector<QByteArray> labelFields;
    for (const QString& label : labels) labelFields.push_back(csvField(label).toUtf8());
    std::array<QByteArray, kTasks> taskFields;  // phase;task
    for (Category c : Categories::allCases)
        taskFields[std::size_t(indexOf(c))] =
            (csvField(phaseName(c)) + QLatin1Char(';') + csvField(rawValue(c))).toUtf8();
    // Every field goes through csvField, as row() does; the texts many lines share are made
    // once. Dates, clock times and durations are digits and separators, which it leaves.
    const auto write = [&](const Piece& s) {
        const qint64 secs = wholeSeconds(s.worked);
        if (secs < 1) return;
        lines.put(projectField);
        lines.put(';');
        lines.put(labelFields[std::size_t(s.label)]);
        lines.put(';');
        lines.put(s.day->date);
        lines.put(';');
        localDays.putTime(lines, s.day, s.start);
        lines.put(';');
        localDays.putTime(lines, s.day, s.end);
        lines.put(';');
        lines.put(taskFields[std::size_t(indexOf(s.cat))]);
        // Worked, seconds and breaks: at most 3 × 27 characters and four separators.
        char* p = lines.room(96);
        *p++ = ';';
        p = hms(p, static_cast<double>(secs));
        *p++ = ';';
        char digits[24];
        const char* const end = std::to_chars(digits, digits + sizeof digits, secs).ptr;
        for (const char* d = digits; d != end; ++d) *p++ = *d;
        *p++ = ';';
        if (s.breaks >= 1) p = hms(p, s.breaks);
        *p++ = ';';
        lines.advance(p);
        if (s.planned) lines.put(plannedField);
        else if (!s.manual && s.reason >= 0) lines.put(reasons.known[std::size_t(s.reason)].field);
        lines.put(';');
        if (s.manual) lines.put(QByteArrayView("yes"));
        lines.put(';');
        if (s.note >= 0) lines.put(csvField(notes[std::size_t(s.note)]));
        lines.endLine();
    };
    const double idle = static_cast<double>(Settings::shared().idleSeconds());
    // Day summary, unrounded, each day's tasks in the order of Categories::allCases.
    std::map<double, std::array<double, kTasks>> days;
    std::array<double, kTasks>* lastDay = nullptr;
    double lastDayStart = 0;
    // Each piece, in start order, goes into every one of them as it is cut.
    const auto add = [&](const Piece& p) {
        if (p.planned) {
            if (session) write(*session);
            session.reset();
            write(p);
            return;
        }
        anyPiece = true;
        const qint64 whole = wholeSeconds(p.worked);
        const auto task = std::size_t(indexOf(p.cat));
        labelTotals[std::size_t(p.label)][task] += whole;
        labelUsed[std::size_t(p.label)] = true;
        allTotals[task] += whole;
        if (!lastDay || lastDayStart != p.day->start) {
            lastDayStart = p.day->start;
            lastDay = &days[lastDayStart];
        }
        (*lastDay)[task] += p.worked;
        if (session) {
            Piece& s = *session;
            const double gap = p.start - s.end;
            if (!s.manual && !p.manual && s.cat == p.cat && s.label == p.label && s.day->start == p.day->start &&
                !(s.reason >= 0 && reasons.known[std::size_t(s.reason)].endsSession) && gap < idle) {
                s.end = p.end;
                s.reason = p.reason;
                s.worked += p.worked;
                s.breaks += std::max(gap, 0.0);
                return;
            }
        }
        if (session) write(*session);
        session = p;
    };
    std::vector<Row> rows;
    // The seconds up to now per task text, summed over the rows as they come from the index, as
    // the grouped read of the same walk sums them (a store without tallies, such as the export's
    // read-only copy, would otherwise read the rows again for them). Usable only when every row
    // holds a text task and numeric instants.
    std::vector<std::pair<QByteArray, double>> upToNow;
    bool upToNowPlain = sqlSumsAddPlainly() && !oneProjectTalliesLocked();
    {
        std::vector<std::size_t> runs{0};  // where each task's rows begin
        const auto read = [&rows, &runs, &reasons, &notes, &upToNow, &upToNowPlain, upTo](SqlStatement& st) {
            const bool summing = upToNowPlain;
            QByteArray lastText;  // most rows share their task with the row before
            std::optional<Category> lastCat;
            bool taskSummed = false;  // the current task has a sum in upToNow
            // Every column read takes the connection's lock: each is read once, a length only
            // where there is a text.
            while (st.next()) {
                sqlite3_stmt* const h = st.handle();
                const auto text = [h](int col, const char* p) {
                    return QByteArrayView(p ? p : "", p ? sqlite3_column_bytes(h, col) : 0);
                };
                const auto numeric = [h](int col) {
                    const int type = sqlite3_column_type(h, col);
                    return type == SQLITE_FLOAT || type == SQLITE_INTEGER;
                };
                if (summing && (sqlite3_column_type(h, 0) != SQLITE_TEXT || !numeric(1) || !numeric(2)))
                    upToNowPlain = false;
                if (const QByteArrayView task = text(0, reinterpret_cast<const char*>(sqlite3_column_text(h, 0)));
                    task != lastText) {
                    lastText = task.toByteArray();
                    lastCat = fromRaw<Category>(QString::fromUtf8(lastText));
                    taskSummed = false;
                    if (runs.back() != rows.size()) runs.push_back(rows.size());
                }
                const double start = sqlite3_column_double(h, 1);
                const double end = sqlite3_column_double(h, 2);
                if (summing && end > 0 && start < upTo) {
                    if (!taskSummed) upToNow.emplace_back(lastText, 0.0);
                    taskSummed = true;
                    upToNow.back().second += std::min(end, upTo) - std::max(start, 0.0);
                }
                if (!lastCat || end - start < 0.5) continue;
                const bool manual = sqlite3_column_int64(h, 3) != 0;
                int note = -1;
                if (const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(h, 4)); p && *p) {
                    note = int(notes.size());
                    notes.push_back(QString::fromUtf8(text(4, p)));
                }
                const auto* reason = reinterpret_cast<const char*>(sqlite3_column_text(h, 5));
                rows.push_back(Row{start, end, reason ? reasons.of(text(5, reason)) : -1, note, *lastCat, manual});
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
            upToNowPlain = false;
            SqlStatement st(db_,
                            "SELECT category, start, end, manual, note, end_reason FROM segments "
                            "WHERE project=? ORDER BY start",
                            {Val(project)});
            read(st);
            order.resize(rows.size());
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        }
        // About the text of the usual log; a longer one grows the buffer. (A far larger
        // buffer than needed would be fresh memory from the system on every export.)
        lines.reserve(qsizetype(rows.size()) * 80 + 4096);
        for (const std::size_t at : order) {
            const Row& row = rows[at];
            const double end = row.end;
            double s = row.start;
            // Cut at most kMaxDaysPerRow days from one row: a damaged row ending far in the
            // future must not stall the export.
            for (int n = 0; s < end && n < kMaxDaysPerRow; ++n) {
                const LocalDays::Day* local = localDays.of(s);
                // A row running on past now is cut there too: its rest is planned.
                const double cut = s < upTo && upTo < local->next ? upTo : local->next;
                const bool last = end <= cut;
                Piece p;
                p.cat = row.cat;
                p.start = s;
                p.end = last ? end : cut;
                p.planned = s >= upTo;
                p.worked = p.end - p.start;
                p.manual = row.manual;
                p.note = row.note;
                if (last) p.reason = row.reason;
                p.label = revisionLabel(s);
                p.day = local;
                s = p.end;
                add(p);
            }
        }
        if (session) write(*session);
    }

    std::vector<Category> columns;
    for (Category c : Categories::allCases)
        if (allTotals[std::size_t(indexOf(c))] >= 1) columns.push_back(c);

    // Cost: the project's one price over the seconds up to now (the rows and totals above are
    // whole seconds of the same time), as the project page and the PDF show it.
    CategorySeconds cats;
    if (upToNowPlain) {
        for (const auto& [text, sum] : upToNow)
            if (const auto category = fromRaw<Category>(QString::fromUtf8(text))) cats[*category] += std::max(0.0, sum);
    } else {
        cats = projectTotalsLocked(project, 0, upTo);
    }
    const ProjectCost cost = projectPriceLocked(project, upTo, &cats).cost;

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
    // What goes before the session lines, written after them.
    Text head;
    head.put(QByteArrayView("\xEF\xBB\xBF"));
    if (!client.isEmpty()) head << row({QStringLiteral("Client"), client});

    if (anyPiece) {
        head << u"Day summary";
        QStringList header{QStringLiteral("Date")};
        for (Category c : columns) header << rawValue(c);
        header << QStringLiteral("Total");
        head << header.join(QLatin1Char(';'));
        for (const auto& [day, perTask] : days) {
            QStringList fields{localDays.of(day)->date};
            for (Category c : columns) {
                const double s = perTask[std::size_t(indexOf(c))];
                fields << (s >= 1 ? hmsText(s) : QString());
            }
            double sum = 0;
            for (const double s : perTask) sum += s;
            fields << hmsText(sum);
            head << row(fields);
        }
        head << QString();
    }

    head << u"Project;Revision;Date;Start;End;Phase;Category;Worked;Seconds;Breaks;Ended by;Added by hand;Note";
    lines.prepend(head.take());

    if (!revs.empty()) {
        lines << QString();
        for (std::size_t at = 0; at < labelTotals.size(); ++at) {
            if (!labelUsed[at]) continue;
            const QString& label = labels[qsizetype(at)];
            qint64 sum = 0;
            for (Category c : Categories::allCases) {
                const qint64 seconds = labelTotals[at][std::size_t(indexOf(c))];
                if (seconds <= 0) continue;
                lines << totalsRow(project, label, QStringLiteral("Total ") + rawValue(c), seconds);
                sum += seconds;
            }
            lines << totalsRow(project, label, QStringLiteral("Total"), sum);
        }
    }

    lines << QString();
    {
        qint64 sum = 0;
        for (Category c : Categories::allCases) {
            const qint64 s = allTotals[std::size_t(indexOf(c))];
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
