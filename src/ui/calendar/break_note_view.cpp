/*
 * Builds the sheet for noting a break and keeps its controls in step with three values: the note
 * text, the admin switch and the chosen project. The field, quick picks, switch and menu each
 * change a value through a setter, which then calls syncControls() to bring the other controls up
 * to date. save() reads those values and writes either a break note or admin time, while
 * clearNote() empties the stored note whatever the controls say. Both refresh the model before
 * they call onDone_.
 */
#include "ui/calendar/break_note_view.h"

#include "foundation/category.h"
#include "foundation/durations.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "store/store.h"
#include "ui/kit/binding.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/press_style.h"
#include "ui/kit/sheet_field.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_scaffold.h"
#include "ui/sheets/sheet_parts.h"

#include <QGraphicsOpacityEffect>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// One quick pick: its text on a chip, highlighted while it is the note.
class PickButton : public PressStyle {
public:
    PickButton(const QString& text, std::function<bool()> on, std::function<void()> action, QWidget* parent)
        : PressStyle(150, 4, parent), text_(text), on_(std::move(on)) {
        setAction(std::move(action));
        setFixedHeight(28);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {100, 28}; }

protected:
    void drawButton(QPainter& p, const QRectF& frame) override {
        // on_ is asked again at every paint, so the button holds no state of its own and needs an
        // update() when the note changes.
        const bool on = on_();
        const QRectF r = frame.adjusted(0.5, 0.5, -0.5, -0.5);
        p.fillPath(KitPaint::continuousRect(r, 8), on ? KitPaint::faded(Theme::pause(), 0.2) : Theme::chip());
        // The outline marks each pick as a button on the sheet's background, the chosen one in blue.
        KitPaint::strokeInside(p, r, 8, on ? KitPaint::chipEdge(Theme::pause()) : KitPaint::chipEdge(), 1);
        p.setFont(KitFont::font(12, QFont::Medium));
        p.setPen(Theme::text());
        p.drawText(frame, Qt::AlignCenter, text_);
    }

private:
    QString text_;
    std::function<bool()> on_;
};

// The box of the admin switch and project menu, tinted in the admin colour, stronger while on.
class AdminBox : public QWidget {
public:
    AdminBox(std::function<bool()> on, QWidget* parent = nullptr) : QWidget(parent), on_(std::move(on)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = on_();
        const QColor tint = color(Category::admin);
        const QRectF r = QRectF(rect());
        p.fillPath(KitPaint::continuousRect(r, 10), KitPaint::faded(tint, on ? 0.12 : 0.04));
        KitPaint::strokeInside(p, r, 10, KitPaint::faded(tint, on ? 0.4 : 0.1), 1);
    }

private:
    std::function<bool()> on_;
};
}  // namespace

const QStringList& BreakNoteView::picks() {
    // pick() looks at how these texts end, so renaming "Call" or "Meeting" here also changes which
    // picks turn the admin switch on.
    static const QStringList list{QStringLiteral("\u2615 Coffee"), QStringLiteral("\U0001F37D Lunch"),
                                  QStringLiteral("\U0001F4DE Call"), QStringLiteral("\U0001F465 Meeting"),
                                  QStringLiteral("\U0001F6B6 Walk"), QStringLiteral("\U0001F6D2 Errand")};
    return list;
}

BreakNoteView::BreakNoteView(AppModel& model, const BreakInfo& info, const QString& note, const QString& project,
                             std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), model_(model), info_(info), storedNote_(note), note_(note), project_(project),
      onDone_(std::move(onDone)) {
    // The menu: every project name, those seen this Resolve session first.
    if (Store* st = model_.store()) {
        QStringList live, rest;
        // Each half keeps the store's order: names A, B, C with only B seen this session become B,
        // A, C.
        for (const QString& n : st->projectNames()) (model_.status().session.count(n) ? live : rest) << n;
        projects_ = live + rest;
    }
    // A project the store doesn't list, or any project when there is no store, still needs an
    // entry, or the menu couldn't show it as selected.
    if (!project_.isEmpty() && !projects_.contains(project_)) projects_.prepend(project_);

    QString tag = info_.times();
    if (const auto why = info_.why()) tag += QStringLiteral(" \u00B7 ") + *why;
    auto* header = new SheetHeader(QStringLiteral("Break note"),
                                   info_.icon() + QLatin1Char(' ') + info_.label() + QStringLiteral(" \u00B7 ") +
                                       fmtHM(info_.seconds()),
                                   std::nullopt, QStringList{tag});
    // The way out of the sheet is "Clear note"; Escape is left to the popover, which closes
    // without writing.
    footer_ = new SheetFooter(QStringLiteral("Clear note"), QStringLiteral("Save note"), true, nullptr, false, false,
                              [this] { clearNote(); }, [this] { save(); });
    clear_ = footer_->cancelButton();

    auto* picksBox = new QWidget;
    auto* grid = new QGridLayout(picksBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    for (int i = 0; i < picks().size(); ++i) {
        const QString p = picks()[i];
        // The pick is highlighted while note_ equals its text exactly, so typing one more
        // character clears the highlight. p is captured by value because the lambdas outlive the
        // loop.
        auto* b = new PickButton(p, [this, p] { return note_ == p; }, [this, p] { pick(p); }, picksBox);
        // Three to a row: index 4, Walk, lands in row 1, column 1.
        grid->addWidget(b, i / 3, i % 3);
        pickButtons_.push_back(b);
    }
    field_ = new SheetField(QStringLiteral("Or type a note, e.g. Lunch with the client"),
                            Binding<QString>{[this] { return note_; }, [this](const QString& t) { setNote(t); }});

    auto* adminBox = new AdminBox([this] { return asAdmin_; });
    adminBox_ = adminBox;
    auto* adminCol = new QVBoxLayout(adminBox);
    adminCol->setContentsMargins(10, 10, 10, 10);
    adminCol->setSpacing(8);
    // The switch's label: what it does, and for what, on two lines.
    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(8);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(1);
    labels->addWidget(new KitLabel(QStringLiteral("Count as admin time"), KitFont::font(12, QFont::DemiBold), Theme::text));
    labels->addWidget(
        new KitLabel(QStringLiteral("For a call or meeting about a project"), KitFont::font(10), Theme::dim));
    switchRow->addLayout(labels, 1);
    admin_ = new SheetSwitch(Binding<bool>{[this] { return asAdmin_; }, [this](const bool& on) { setAsAdmin(on); }});
    switchRow->addWidget(admin_, 0, Qt::AlignVCenter);
    adminCol->addLayout(switchRow);
    projectRow_ = new QWidget;
    auto* row = new QHBoxLayout(projectRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* label = new KitLabel(QStringLiteral("Project"), KitFont::font(11), Theme::muted);
    label->setFixedWidth(46);
    menu_ = new QComboBox;
    // activated fires only for a choice by the user, so refilling the menu in code doesn't come
    // back here. toString() makes its own copy before setProject() clears the items.
    connect(menu_, &QComboBox::activated, this, [this](int i) {
        setProject(menu_->itemData(i).toString());
    });
    row->addWidget(label);
    row->addWidget(menu_, 1);
    adminCol->addWidget(projectRow_);

    auto* scaffold = new SheetScaffold(380, header, footer_, {picksBox, field_, adminBox});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);
    // Must stay last: syncControls() uses the switch, box, menu, project row and footer without
    // null checks.
    syncControls();
}

// Doesn't sync field_, as the field's binding calls this with the text the field already shows.
void BreakNoteView::setNote(const QString& note) {
    note_ = note;
    syncControls();
}

void BreakNoteView::pick(const QString& pick) {
    note_ = pick;
    // Other picks leave the switch as it is: Coffee after Call keeps admin time on.
    if (pick.endsWith(QStringLiteral("Call")) || pick.endsWith(QStringLiteral("Meeting"))) asAdmin_ = true;
    field_->sync();
    syncControls();
}

void BreakNoteView::setAsAdmin(bool on) {
    // project_ is kept when the switch goes off, so switching it back on finds the same choice.
    asAdmin_ = on;
    syncControls();
}

void BreakNoteView::setProject(const QString& project) {
    project_ = project;
    syncControls();
}

void BreakNoteView::syncControls() {
    admin_->sync();
    adminBox_->update();
    // Clearing and refilling changes the current index along the way; listeners shouldn't see
    // those steps.
    menu_->blockSignals(true);
    menu_->clear();
    // The placeholder exists only until a project is chosen. Its entry is at index 0, which is
    // also where a failed findData(), -1, ends up.
    if (project_.isEmpty()) menu_->addItem(QStringLiteral("Choose\u2026"), QString());
    for (const QString& p : projects_) menu_->addItem(p, p);
    menu_->setCurrentIndex(std::max(0, menu_->findData(project_)));
    menu_->blockSignals(false);
    // The project row is drawn faded while it does not apply.
    projectRow_->setEnabled(asAdmin_);
    // True just when the effect no longer fits the switch, so repeated calls don't build new ones.
    // Installing another effect, or null, makes the widget delete the old one.
    if (asAdmin_ != !projectRow_->graphicsEffect()) {
        QGraphicsOpacityEffect* fade = nullptr;
        if (!asAdmin_) {
            fade = new QGraphicsOpacityEffect(projectRow_);
            fade->setOpacity(0.4);
        }
        projectRow_->setGraphicsEffect(fade);
    }
    footer_->setPrimaryTitle(asAdmin_ ? QStringLiteral("Save as admin") : QStringLiteral("Save note"));
    footer_->setPrimaryEnabled(canSave());
    for (QWidget* b : pickButtons_) b->update();
}

void BreakNoteView::save() {
    if (!canSave()) return;
    Store* st = model_.store();
    const QString text = note_.trimmed();
    if (st) {
        // With admin on, the text goes to the added segments and the break's note is emptied.
        // Spans of 1000–1200 and 1230–1230.5 give one segment of 200 s, as the second is under a
        // second long.
        if (asAdmin_ && !project_.isEmpty()) {
            // Short tracked bits the grid does not draw, and time of projects the filter hides,
            // may lie inside the break: admin time fills only what nothing covers yet.
            for (const auto& [from, to] : st->uncountedSpans(info_.start, info_.end))
                if (to - from >= 1)
                    st->addManual(project_, Category::admin, from, to, text.isEmpty() ? QStringLiteral("Call") : text,
                                  0, false, std::nullopt);
            st->setBreakNote(info_.start, QString());
        } else {
            st->setBreakNote(info_.start, text);
        }
    }
    // Reached without a store too: then nothing is written, but onDone_ is still called.
    model_.refresh();
    if (onDone_) onDone_();
}

bool BreakNoteView::clearNote() {
    // Goes straight to the store, so it works even while canSave() is false.
    if (Store* st = model_.store()) st->setBreakNote(info_.start, QString());
    model_.refresh();
    if (onDone_) onDone_();
    return true;
}

void BreakNoteView::cancel() {
    if (onDone_) onDone_();
}
