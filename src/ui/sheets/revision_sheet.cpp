/*
 * Builds the revision sheet and keeps its widgets in line with the form. Controls hold no choice
 * of their own: mode buttons, day arrows and the time bar write to the form, and sync reads it
 * back into labels, visibility and the preview. The bar converts between pixels and time over the
 * form's dayRange, so its drawing, its marker and its mouse handling share one scale. Whenever the
 * content no longer fits the current size, sync emits fittingSizeChanged.
 */
#include "ui/sheets/revision_sheet.h"

#include "foundation/category.h"
#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/theme.h"
#include "ui/kit/fill_box.h"
#include "ui/kit/app_date_field.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/sheet_card.h"
#include "ui/kit/sheet_field.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_scaffold.h"
#include "ui/kit/well_background.h"
#include "ui/sheets/revision_form.h"
#include "ui/sheets/sheet_parts.h"

#include <QBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// The pattern fixes a 24-hour clock, whatever the user's locale.
QString clockText(double t) {
    return LocalCalendar::toDateTime(t).toString(QStringLiteral("HH:mm"));
}

// One button of the mode picker.
class ModeButton : public QAbstractButton {
  public:
    // The button is not disabled when its mode is unavailable; the click handler tests that at the
    // moment of the click and ignores it.
    ModeButton(RevisionForm* form, RevisionStartMode mode, QWidget* parent = nullptr)
        : QAbstractButton(parent), form_(form), mode_(mode) {
        setFixedHeight(34);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setText(label(mode));
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (available()) form_->setMode(mode_);
        });
    }
    // Only the last-session mode can be unavailable: it needs a session that starts after the
    // form's lower bound.
    bool available() const { return mode_ != RevisionStartMode::lastSession || form_->canUseLastSession(); }
    void sync() {
        setCursor(available() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setToolTip(available() ? QString() : QStringLiteral("No earlier work on this project to start from"));
        // Selection and session time are read from the form while painting, so a repaint is enough
        // to show a change.
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = form_->mode() == mode_;
        if (selected) {
            p.fillPath(KitPaint::continuousRect(QRectF(rect()), 8), Theme::panel());
            p.setPen(QPen(Theme::border(), 1));
            // The half-pixel inset keeps the one-pixel outline inside the widget, where it is not
            // cut off.
            p.drawPath(KitPaint::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8));
        }
        QColor c = !available() ? Theme::dim() : selected ? Theme::text() : Theme::muted();
        if (!available()) c.setAlphaF(0.5);
        // The second line appears only when the mode is available, which guarantees that
        // lastSession holds a value when it is dereferenced below.
        const bool sub = mode_ == RevisionStartMode::lastSession && available();
        QFont f = KitFont::font(12, selected ? QFont::DemiBold : QFont::Normal);
        p.setFont(f);
        p.setPen(c);
        const QRectF r(rect());
        if (!sub) {
            p.drawText(r, Qt::AlignCenter, text());
            return;
        }
        p.drawText(QRectF(r.left(), r.top() + 3, r.width(), 16), Qt::AlignCenter, text());
        p.setFont(KitFont::font(9.5, QFont::Normal, KitFont::Design::monospaced));
        p.setPen(Theme::dim());
        p.drawText(QRectF(r.left(), r.top() + 18, r.width(), 13), Qt::AlignCenter,
                   clockText(*form_->lastSession()));
    }

  private:
    RevisionForm* form_;
    RevisionStartMode mode_;
};

}  // namespace

// Compares calendar days, not elapsed hours: at 00:10, work from 23:50 is already "Yesterday".
// Older days use the locale's names and carry no year.
QString revisionDayText(double dayStart) {
    const double now = AppDateField::now();
    if (LocalCalendar::isSameDay(dayStart, now)) return QStringLiteral("Today");
    if (LocalCalendar::isSameDay(dayStart, LocalCalendar::addDays(LocalCalendar::startOfDay(now), -1)))
        return QStringLiteral("Yesterday");
    return QLocale().toString(LocalCalendar::toDateTime(dayStart), QStringLiteral("ddd d MMM"));
}

RevisionTimeBar::RevisionTimeBar(RevisionForm* form, QWidget* parent) : QWidget(parent), form_(form) {
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Maps a pixel to a time in five-minute steps. On a bar 400 wide showing 9:00-17:00, x = 130 is
// 2.6 hours in, 11:36, which rounds to 11:35. The minimums of 1 keep a zero width or span from
// causing a division by zero.
double RevisionTimeBar::startAt(double x) const {
    const auto [lo, hi] = form_->dayRange();
    const double span = std::max(hi - lo, 1.0);
    const double w = width();
    const double p = std::clamp(x, 0.0, w);
    double t = lo + span * p / std::max(w, 1.0);
    t = std::round(t / 300) * 300;
    // Clamped after rounding, since rounding can carry the time up to two and a half minutes past
    // a bound.
    t = std::max(t, form_->lower());
    return std::min(t, form_->upperBound());
}

// The inverse of startAt, but not limited to the bar: a chosen time before the shown hours gives a
// negative x, which paintEvent has to handle.
double RevisionTimeBar::markerX() const {
    const auto [lo, hi] = form_->dayRange();
    const double span = std::max(hi - lo, 1.0);
    return width() * (form_->chosenAt() - lo) / span;
}

// Picking also switches the mode, as chosenAt ignores customAt in the other modes.
void RevisionTimeBar::pickAt(double x) {
    form_->setCustomAt(startAt(x));
    form_->setMode(RevisionStartMode::custom);
}

void RevisionTimeBar::mousePressEvent(QMouseEvent* event) {
    pickAt(event->position().x());
}

// Qt keeps sending moves to the pressed widget when the pointer leaves it, so x may lie outside
// the bar; startAt limits it to the edges.
void RevisionTimeBar::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) pickAt(event->position().x());
}

// Paint order matters: the blocks come first, the shade then darkens those before the chosen
// start, and the marker lies on top.
void RevisionTimeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const auto [lo, hi] = form_->dayRange();
    const double span = std::max(hi - lo, 1.0);
    const double w = r.width();
    p.fillPath(KitPaint::continuousRect(r, 7), Theme::well());
    for (const SegmentRow& s : form_->dayBlocks()) {
        const double x0 = w * (std::max(s.start, lo) - lo) / span;
        // At least two pixels wide, so brief work stays visible: one minute on a 400-pixel bar
        // covering eight hours would be only 0.8.
        const double bw = std::max(w * (std::min(s.end, hi) - std::max(s.start, lo)) / span, 2.0);
        QColor c = color(s.category);
        c.setAlphaF(0.85);
        p.fillPath(KitPaint::continuousRect(QRectF(x0, (r.height() - 20) / 2, bw, 20), 4), c);
    }
    const double x = markerX();
    if (x > 0) p.fillPath(KitPaint::continuousRect(QRectF(0, 0, x, r.height()), 7), QColor(0, 0, 0, 115));
    QColor glow = Theme::pause();
    glow.setAlphaF(0.35);
    // Six pixels around the two-pixel marker leave a glow of two on either side.
    p.fillRect(QRectF(std::max(x - 1, 0.0) - 2, 0, 6, r.height()), glow);
    p.fillRect(QRectF(std::max(x - 1, 0.0), 0, 2, r.height()), Theme::pause());
}

// The form is kept as a plain pointer and captured by the callbacks below, so it must outlive the
// sheet.
RevisionSheet::RevisionSheet(RevisionForm* form, std::function<void()> onSave, std::function<void()> onCancel,
                             QWidget* parent)
    : QWidget(parent), form_(form) {
    RevisionForm* f = form;
    header_ = new SheetHeader(f->isMove() ? QStringLiteral("Move start") : QStringLiteral("Start revision"),
                              f->revLabel() + QStringLiteral(" \u00B7 ") + f->project);
    footer_ =
        new SheetFooter(QStringLiteral("Cancel"),
                        f->isMove() ? QStringLiteral("Move start") : QStringLiteral("Start ") + f->revLabel(),
                        true, nullptr, true, false, std::move(onCancel), std::move(onSave));
    auto* scaffold = new SheetScaffold(470, header_, footer_);

    // Moving a revision changes only its start, and save does not write the name then. The field
    // is left out and name_ stays null, which sync checks.
    if (!f->isMove()) {
        nameCard_ = new SheetCard(QStringLiteral("Name (optional)"));
        name_ = new SheetField(
            QStringLiteral("Client feedback"),
            Binding<QString>{[f] { return f->name(); }, [f](const QString& v) { f->setName(v); }});
        nameCard_->addWidget(name_);
        scaffold->addSection(nameCard_);
    }

    auto* starts = new SheetCard(QStringLiteral("Starts"));
    auto* picker = new WellBackground(11);
    auto* modes = new QHBoxLayout(picker);
    modes->setContentsMargins(3, 3, 3, 3);
    modes->setSpacing(3);
    for (RevisionStartMode m : RevisionStartModes::allCases) {
        auto* b = new ModeButton(f, m);
        // sync casts these back to ModeButton, so nothing else may be added to modes_.
        modes_.push_back(b);
        modes->addWidget(b, 1);
    }
    starts->addWidget(picker);

    strip_ = new QWidget;
    auto* col = new QVBoxLayout(strip_);
    col->setContentsMargins(0, 4, 0, 0);
    col->setSpacing(5);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(6);
    // stepDay moves to the neighbouring day with work and picks a start there; without such a day
    // it changes nothing.
    back_ = new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Earlier day with work"), 22, 10,
                           false, false, std::nullopt, [f] { f->stepDay(true); });
    forward_ = new IconButton(QStringLiteral("chevron.right"), QStringLiteral("Later day with work"), 22, 10,
                              false, false, std::nullopt, [f] { f->stepDay(false); });
    dayLabel_ = new KitLabel(QString(), KitFont::font(11.5, QFont::DemiBold), Theme::text);
    chosen_ =
        new KitLabel(QString(), KitFont::font(12, QFont::Bold, KitFont::Design::monospaced), Theme::pause);
    top->addWidget(back_);
    top->addWidget(dayLabel_);
    top->addWidget(forward_);
    top->addStretch(1);
    top->addWidget(chosen_);
    col->addLayout(top);
    bar_ = new RevisionTimeBar(f);
    col->addWidget(bar_);
    auto* ends = new QHBoxLayout;
    ends->setContentsMargins(0, 0, 0, 0);
    lo_ = new KitLabel(QString(), KitFont::font(9, QFont::Normal, KitFont::Design::monospaced), Theme::dim);
    hi_ = new KitLabel(QString(), KitFont::font(9, QFont::Normal, KitFont::Design::monospaced), Theme::dim);
    ends->addWidget(lo_);
    ends->addStretch(1);
    ends->addWidget(hi_);
    col->addLayout(ends);
    starts->addWidget(strip_);

    // Tinted by what the start does: the accent while it moves time, muted otherwise.
    auto tint = [f](double alpha) {
        QColor c = f->previewMoves() ? Theme::pause() : Theme::muted();
        c.setAlphaF(float(alpha));
        return c;
    };
    // The tint is passed as a function, not a fixed colour, because it depends on the form's
    // current choice.
    auto* box = new FillBox(10, [tint] { return tint(0.10); });
    box->setOutline([tint] { return tint(0.30); });
    previewBox_ = box;
    auto* row = new QHBoxLayout(previewBox_);
    row->setContentsMargins(11, 9, 11, 9);
    row->setSpacing(8);
    previewIcon_ =
        new IconButton(QStringLiteral("equal.circle"), QString(), 16, 11, false, false, Theme::dim());
    // Used purely as a picture: it has no action and is disabled so that it does not respond as a
    // button.
    previewIcon_->setEnabled(false);
    preview_ = new WrapText(QString(), KitFont::font(11.5), Theme::muted, 360);
    row->addWidget(previewIcon_, 0, Qt::AlignTop);
    row->addWidget(preview_, 1);
    starts->addWidget(previewBox_);
    scaffold->addSection(starts);

    auto* note =
        new WrapText(QStringLiteral("Only the revision's start moves. No tracked time is edited, moved or "
                                    "deleted."),
                     KitFont::font(10.5), Theme::dim, 420);
    note->setContentsMargins(4, 0, 4, 0);
    scaffold->addSection(note);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold);
    // Connected last, because sync uses the widgets created above.
    SheetParts::syncOn(f, this, [this] { sync(); });
}

void RevisionSheet::sync() {
    RevisionForm* f = form_;
    if (name_) name_->sync();
    for (QWidget* b : modes_) static_cast<ModeButton*>(b)->sync();
    const bool custom = f->mode() == RevisionStartMode::custom;
    strip_->setVisible(custom);
    // The strip's contents are refreshed only while it is shown; returning to custom mode passes
    // through here again and fills them in.
    if (custom) {
        back_->setEnabled(f->canGoBack());
        SheetParts::fade(back_, f->canGoBack(), 0.3);
        SheetParts::fade(forward_, f->canGoForward(), 0.3);
        dayLabel_->setText(revisionDayText(f->day()));
        chosen_->setText(clockText(f->chosenAt()));
        const auto [lo, hi] = f->dayRange();
        lo_->setText(clockText(lo));
        hi_->setText(clockText(hi));
        bar_->update();
    }
    // Read once, so that wording, colour and icon agree. The limit is 60 seconds: with 45 seconds
    // tracked the second wording is used.
    const bool moves = f->previewMoves();
    if (moves) {
        SheetParts::setText(preview_, fmtHM(f->movedSeconds()) + QStringLiteral(" already tracked since ") +
                                          clockText(f->chosenAt()) + QStringLiteral(" moves from ") +
                                          f->fromLabel() + QStringLiteral(" to ") + f->revLabel() +
                                          QStringLiteral("."));
    } else {
        SheetParts::setText(preview_,
                            QStringLiteral("Nothing to move: no time was tracked after that moment."));
    }
    preview_->setColor(moves ? Theme::text : Theme::muted);
    previewIcon_->setSystemName(moves ? QStringLiteral("arrow.turn.down.right")
                                      : QStringLiteral("equal.circle"));
    previewIcon_->setTint(moves ? Theme::pause() : Theme::dim());
    previewBox_->update();
    // Hiding the strip or changing the preview text alters the needed height. Activating the
    // layout first brings sizeHint up to date, so the comparison below does not use the old one.
    if (layout()) layout()->activate();
    if (sizeHint() != size()) emit fittingSizeChanged();
}
