/*
 * Edits one hand-added entry and paints two read-only lists: the pieces of a merged block, and the
 * blocks the grid leaves out. In the editor, the typed times pass through one setter that
 * refreshes the controls, while the instants to save are worked out from them on demand, so that
 * an entry cut at midnight keeps its part on the other day. Saving and deleting both tell the
 * owner first and then change the model. The two lists compute their fixed size and their painting
 * from separate sums of the same row heights, which must be changed together.
 */
#include "ui/calendar/manual_edit_view.h"

#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/project_colors.h"
#include "foundation/settings.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/calendar/symbol_button.h"
#include "ui/kit/binding.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/press_style.h"
#include "ui/kit/sheet_card.h"
#include "ui/kit/sheet_field.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_row.h"
#include "ui/kit/sheet_scaffold.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Seconds are dropped because the edits show only hours and minutes, and the check for an
// untouched time compares such values for equality.
QTime wallTime(double t) {
    const QTime time = LocalCalendar::toDateTime(t).time();
    return QTime(time.hour(), time.minute());
}
}  // namespace

// The segment may be only the part of the entry that falls on this day, so the whole entry is
// fetched from the model as well. The times first shown are kept beside the current ones to tell
// later whether the user changed them.
ManualEditView::ManualEditView(AppModel& model, const SegmentRow& segment, double day, std::function<void()> onDone,
                               QWidget* parent)
    : QWidget(parent), model_(model), segment_(segment), entry_(model.calManualEntry(segment)), day_(day),
      dayEnd_(LocalCalendar::nextDay(day)), onDone_(std::move(onDone)), start_(wallTime(segment.start)),
      end_(wallTime(segment.end)), shownStart_(start_), shownEnd_(end_), note_(segment.note) {
    auto* header = new SheetHeader(QStringLiteral("Edit ") + rawValue(segment.category).toLower() +
                                       QStringLiteral(" \u00B7 added by hand"),
                                   segment.project, ProjectColors::color(segment.project));
    footer_ = new SheetFooter(QStringLiteral("Cancel"), QStringLiteral("Save changes"), true,
                              new NegativeTextButton(QStringLiteral("Delete\u2026"), [this] { remove(); }), true, false,
                              [this] {
                                  if (onDone_) onDone_();
                              },
                              [this] { save(); });

    auto* when = new SheetCard(QStringLiteral("When"));
    auto* times = new QWidget;
    auto* row = new QHBoxLayout(times);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Both edits get their times before their signals are connected, so filling them in does not
    // call setTimes() while the view is half built.
    startEdit_ = new QTimeEdit(start_);
    endEdit_ = new QTimeEdit(end_);
    for (QTimeEdit* e : {startEdit_, endEdit_}) {
        e->setDisplayFormat(QStringLiteral("HH:mm"));
        e->setFixedWidth(80);
    }
    connect(startEdit_, &QTimeEdit::timeChanged, this, [this](QTime t) { setTimes(t, end_); });
    connect(endEdit_, &QTimeEdit::timeChanged, this, [this](QTime t) { setTimes(start_, t); });
    row->addWidget(startEdit_);
    row->addWidget(new KitLabel(QStringLiteral("\u2192"), KitFont::font(10), Theme::dim));
    row->addWidget(endEdit_);
    row->addStretch(1);
    auto* timeCol = new QWidget;
    auto* col = new QVBoxLayout(timeCol);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(new SheetRow(QStringLiteral("Time"), times));
    duration_ = new KitLabel(QString(), KitFont::font(12, QFont::DemiBold), Theme::muted);
    duration_->setContentsMargins(96, 0, 0, 0);
    col->addWidget(duration_);
    when->addWidget(timeCol);
    auto* noteCard = new SheetCard();
    noteCard->addWidget(new SheetRow(QStringLiteral("Note"),
                                      new SheetField(QStringLiteral("optional"),
                                                     Binding<QString>{[this] { return note_; },
                                                                      [this](const QString& t) { note_ = t; }})));
    auto* scaffold = new SheetScaffold(360, header, footer_, {when, noteCard});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);
    // Comes last because it uses both edits, the duration label and the footer.
    syncControls();
}

double ManualEditView::onDay(QTime t) const { return LocalCalendar::atClock(day_, t.hour(), t.minute()); }

// For an entry from Monday 23:00 to Tuesday 02:00 opened on Tuesday, the start reads 00:00. Left
// so, it yields Monday 23:00; changed to 00:30, it yields Tuesday 00:30 and the Monday part goes.
// Typing the shown time again counts as leaving it alone.
double ManualEditView::startInstant() const {
    // A start cut at midnight that the user left alone keeps the stored start on the day before.
    if (start_ == shownStart_ && segment_.start > entry_.start) return entry_.start;
    return onDay(start_);
}

// The cut end is tested first because it also reads 00:00 and would otherwise be shortened to the
// day's end. An entry from 22:00 to midnight needs the second case: 00:00 placed on this day would
// be its beginning, before the start.
double ManualEditView::endInstant() const {
    // An end cut at midnight that the user left alone keeps the stored end on the next day.
    if (end_ == shownEnd_ && segment_.end < entry_.end) return entry_.end;
    // The end of an entry that stops at midnight reads 00:00: the day's end.
    if (end_ == QTime(0, 0) && segment_.end >= dayEnd_) return dayEnd_;
    return onDay(end_);
}

// An end exactly at midnight still belongs to this day and adds nothing. The entry from Monday
// 23:00 to Tuesday 02:00, opened on Tuesday, shows its full three hours and its Monday start.
QString ManualEditView::durationText() const {
    if (!isValid()) return QStringLiteral("The end must be after the start");
    const double s = startInstant(), e = endInstant();
    QString text = fmtHM(e - s);
    // Where the entry reaches into another day, the line says so: that part is saved too.
    auto when = [](double t) { return QLocale().toString(LocalCalendar::toDateTime(t), QStringLiteral("ddd HH:mm")); };
    if (s < day_) text += QStringLiteral(" \u00B7 from ") + when(s);
    if (e > dayEnd_) text += QStringLiteral(" \u00B7 until ") + when(e);
    return text;
}

// Both times are stored, cut to the minute, before any control is touched, since updating an edit
// calls back into this method with the stored value of the other one.
void ManualEditView::setTimes(QTime start, QTime end) {
    start_ = QTime(start.hour(), start.minute());
    end_ = QTime(end.hour(), end.minute());
    syncControls();
}

// Needs no syncControls(), as the note affects neither the duration line nor whether saving is
// possible.
void ManualEditView::setNote(const QString& note) { note_ = note; }

// An edit is set only when it differs, which ends the loop of setTime(), timeChanged and
// setTimes(). If both differ, setting the first runs a nested pass that already updates the
// second.
void ManualEditView::syncControls() {
    if (startEdit_->time() != start_) startEdit_->setTime(start_);
    if (endEdit_->time() != end_) endEdit_->setTime(end_);
    duration_->setText(durationText());
    duration_->setColor(isValid() ? Theme::muted : Theme::negative);
    footer_->setPrimaryEnabled(isValid());
}

// Everything the model needs is copied to locals before onDone_ runs, because the callback may
// close this view; nothing after it reads a member.
void ManualEditView::save() {
    if (!isValid()) return;
    const double s = startInstant(), e = endInstant();
    const QString note = note_.trimmed();
    const qint64 id = segment_.id;
    AppModel& model = model_;
    if (onDone_) onDone_();
    model.moveManual(id, s, e, note);
}

void ManualEditView::remove() {
    if (onDone_) onDone_();
    AppModel* m = &model_;
    const SegmentRow piece = segment_;
    // The removal waits for the next pass of the event loop. The lambda carries its own copy of
    // the piece, and with the model as context object it is dropped if the model is destroyed
    // first.
    QTimer::singleShot(0, m, [m, piece] { m->removeManualSegment(piece); });
}

// ---- MergedPiecesView ----

namespace {
// The rows of the pieces, one every 21 points, inside the list's scroll area.
class PieceRows : public QWidget {
public:
    PieceRows(std::vector<SegmentRow> pieces, QWidget* parent) : QWidget(parent), pieces_(std::move(pieces)) {
        setAutoFillBackground(false);
    }
    QSize sizeHint() const override { return {292, static_cast<int>(21 * pieces_.size())}; }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont mono = KitFont::font(11, QFont::Normal, KitFont::Design::monospaced);
        const double w = width();
        for (size_t i = 0; i < pieces_.size(); ++i) {
            // Rows outside the dirty rectangle are skipped, so scrolling a long list draws only
            // what comes into view.
            const QRect row = MergedPiecesView::rowRect(static_cast<int>(i), width());
            if (!row.intersects(event->rect())) continue;
            const SegmentRow& s = pieces_[i];
            const double y = row.top();
            p.setPen(Qt::NoPen);
            p.setBrush(color(s.category));
            p.drawEllipse(QRectF(0, y + 4.5, 7, 7));
            p.setFont(KitFont::font(11));
            p.setPen(Theme::muted());
            const QString name =
                rawValue(s.category) + (s.note.isEmpty() ? QString() : QStringLiteral(" \u00B7 ") + s.note);
            p.drawText(QRectF(15, y, w - 15 - 150, 16), Qt::AlignLeft | Qt::AlignVCenter, name);
            p.setFont(mono);
            p.setPen(Theme::dim());
            // At a width of 292 the name takes 15 to 142, the range 142 to 232 and the duration
            // 240 to 292; both right-hand columns are measured from the right edge.
            p.drawText(QRectF(w - 52 - 8 - 90, y, 90, 16), Qt::AlignRight | Qt::AlignVCenter, calRange(s.start, s.end));
            p.setPen(Theme::text());
            p.drawText(QRectF(w - 52, y, 52, 16), Qt::AlignRight | Qt::AlignVCenter, fmtHM(s.seconds()));
        }
    }

private:
    std::vector<SegmentRow> pieces_;
};
}  // namespace

MergedPiecesView::MergedPiecesView(const MergedBlock& block, QWidget* parent) : QWidget(parent), block_(block) {
    list_ = new QScrollArea(this);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* rows = new PieceRows(block_.pieces, list_);
    // A resizable scroll area would otherwise shrink the rows to its own height and have nothing
    // to scroll.
    rows->setMinimumHeight(rows->sizeHint().height());
    list_->setWidget(rows);
    list_->setWidgetResizable(true);
    list_->viewport()->setAutoFillBackground(false);
    // Five pieces give 105 points; from 13 pieces on (273) the list stays at 260 and scrolls.
    // sizeHint() repeats this limit.
    const double listHeight = std::min(21.0 * static_cast<double>(block_.pieces.size()), 260.0);
    list_->setGeometry(14, static_cast<int>(listTop()), 320 - 28, static_cast<int>(listHeight));
    setFixedSize(sizeHint());
}

// Each row is 16 high with 5 free below it: row 3 covers 63 to 79 and row 4 starts at 84.
QRect MergedPiecesView::rowRect(int i, int width) { return {0, 21 * i, width, 16}; }

// Top margin, eyebrow, heading, the pause line if there is one, and a gap: 58 without pauses, 74
// with them. paintEvent() steps down by the same heights, so a change here belongs there too.
double MergedPiecesView::listTop() const { return 14 + 16 + 18 + (pauseText().isEmpty() ? 0 : 16) + 10; }

QString MergedPiecesView::headingText() const {
    QString t = fmtHM(block_.worked()) + QStringLiteral(" worked");
    if (block_.pieces.size() >= 2) t += QStringLiteral(" \u00B7 ") + QString::number(block_.pieces.size()) + " pieces";
    return t;
}

// A span of 10800 seconds with 10200 worked leaves 600 of pauses. Less than a minute gives an
// empty text, which also removes the line's room from the layout, and a negative difference counts
// as zero.
QString MergedPiecesView::pauseText() const {
    const double paused = std::max(0.0, block_.span() - block_.worked());
    if (paused < 60) return {};
    return fmtHM(paused) + QStringLiteral(" of short pauses (under ") +
           QString::number(Settings::shared().calMergeMinutes()) + QStringLiteral(" min) not counted");
}

QSize MergedPiecesView::sizeHint() const {
    const double list = std::min(21.0 * static_cast<double>(block_.pieces.size()), 260.0);
    return {320, static_cast<int>(listTop() + list + 14)};
}

void MergedPiecesView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Theme::raised());
    double y = 14;
    const double x = 14, w = width() - 28;
    p.setFont(Eyebrow::eyebrowFont());
    p.setPen(Theme::dim());
    p.drawText(QRectF(x, y, w, 14), Qt::AlignLeft | Qt::AlignVCenter,
               (block_.project + QStringLiteral(" \u00B7 ") + calRange(block_.start, block_.end)).toUpper());
    y += 16;
    p.setFont(KitFont::font(14, QFont::Bold));
    p.setPen(Theme::text());
    p.drawText(QRectF(x, y, w, 18), Qt::AlignLeft | Qt::AlignVCenter, headingText());
    y += 18;
    if (!pauseText().isEmpty()) {
        p.setFont(KitFont::font(11));
        p.setPen(Theme::dim());
        p.drawText(QRectF(x, y, w, 16), Qt::AlignLeft | Qt::AlignVCenter, pauseText());
    }
}

// ---- HiddenBitsList ----

HiddenBitsList::HiddenBitsList(std::vector<MergedBlock> hidden, QWidget* parent)
    : QWidget(parent), hidden_(std::move(hidden)) {
    setFixedSize(sizeHint());
}

// Grows by 30 for each block without a limit, as this list does not scroll: three blocks make 154.
QSize HiddenBitsList::sizeHint() const {
    return {320, static_cast<int>(14 + 14 + 8 + 30 * static_cast<double>(hidden_.size()) + 14 + 14)};
}

void HiddenBitsList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Theme::raised());
    const double x = 14, w = width() - 28;
    double y = 14;
    p.setFont(Eyebrow::eyebrowFont());
    p.setPen(Theme::dim());
    p.drawText(QRectF(x, y, w, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("NOT DRAWN \u00B7 STILL COUNTED"));
    y += 14 + 8;
    const bool byProject = Settings::shared().calColorByProject();
    const QFont mono = KitFont::font(11, QFont::Normal, KitFont::Design::monospaced);
    for (const MergedBlock& b : hidden_) {
        p.setPen(Qt::NoPen);
        p.setBrush(byProject ? ProjectColors::color(b.project) : color(b.main()));
        p.drawEllipse(QRectF(x, y + 11.5, 7, 7));
        p.setFont(KitFont::font(11, QFont::DemiBold));
        p.setPen(Theme::text());
        p.drawText(QRectF(x + 15, y, w - 170, 15), Qt::AlignLeft | Qt::AlignVCenter, b.project);
        p.setFont(KitFont::font(10));
        p.setPen(Theme::muted());
        p.drawText(QRectF(x + 15, y + 15, w - 170, 14), Qt::AlignLeft | Qt::AlignVCenter, rawValue(b.main()));
        p.setFont(mono);
        p.setPen(Theme::dim());
        // The times are centred over the full 30 points of the row, beside the two stacked lines
        // for project and category.
        p.drawText(QRectF(x + w - 48 - 8 - 100, y, 100, 30), Qt::AlignRight | Qt::AlignVCenter, calRange(b.start, b.end));
        p.setPen(Theme::text());
        p.drawText(QRectF(x + w - 48, y, 48, 30), Qt::AlignRight | Qt::AlignVCenter, fmtHM(b.worked()));
        y += 30;
    }
    p.setFont(KitFont::font(10));
    p.setPen(Theme::dim());
    // With three blocks y is 126 here, so the line covers 132 to 146 and leaves 8 points below it.
    p.drawText(QRectF(x, y + 6, w, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Change this in Settings \u2192 Calendar."));
}
