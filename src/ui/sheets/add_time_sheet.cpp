/*
 * Builds the sheet for entering time by hand and keeps it in step with a ManualTimeForm, which
 * holds the values and works out the texts, rates and problems shown here. The constructor creates
 * each variant of the sheet once: single entry or shoot days, and three forms of billing. An edit
 * goes through a widget's binding into a setter of the form; sync(), registered through
 * SheetParts::syncOn, then reads the form back into the widgets and decides which variant is
 * visible. Saving, cancelling and creating a project are left to the callbacks the caller passes
 * in.
 */
#include "ui/sheets/add_time_sheet.h"

#include "foundation/category.h"
#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/money.h"
#include "foundation/project_colors.h"
#include "foundation/theme.h"
#include "ui/kit/fill_box.h"
#include "ui/kit/app_date_field.h"
#include "ui/kit/app_segmented.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/sheet_card.h"
#include "ui/kit/sheet_field.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_row.h"
#include "ui/kit/sheet_scaffold.h"
#include "ui/sheets/manual_time_form.h"
#include "ui/sheets/sheet_parts.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>

namespace {

// Labels and chips get this as a function, without calling it, in the same shape as the Theme
// entries. That is what lets one conditional choose between them, as in bad ? Theme::negative :
// filmColour.
QColor filmColour() {
    return ::color(Category::filming);
}
QColor preColour() {
    return ::color(Category::preprod);
}

// The first moment of the current local day, as the double the date fields work with. The clock is
// read through AppDateField::now(), so the sheet and its date fields agree on what "now" is.
double today() {
    return LocalCalendar::startOfDay(AppDateField::now());
}

}  // namespace

// Creates all the widgets, including those the current task does not need, because sync() changes
// visibility and never builds the cards. The sheet does not own the form: the bindings hold a bare
// pointer to it, so the form has to outlive them.
AddTimeSheet::AddTimeSheet(ManualTimeForm* form, std::function<void()> onSave, std::function<void()> onCancel,
                           std::function<void()> onNewProject, QWidget* parent)
    : QWidget(parent), form_(form), onNewProject_(std::move(onNewProject)) {
    // A local copy of the pointer, so that the binding lambdas capture the form itself and not the
    // sheet.
    ManualTimeForm* f = form;
    header_ = new SheetHeader(QStringLiteral("Add time"), QString());
    // Title and enabled state are starting values; each sync() asks the form for both again. The
    // save callback goes straight to the footer, so the sheet has no save step of its own.
    footer_ = new SheetFooter(QStringLiteral("Cancel"), f->addTitle(), f->canSave(), nullptr, true, false,
                              std::move(onCancel), std::move(onSave));
    auto* scaffold = new SheetScaffold(450, header_, footer_);

    // What.
    auto* what = new SheetCard(QStringLiteral("What"));
    // The control works on int, so the category is cast on the way in and on the way out. A
    // segment's value must therefore stay the int of its Category.
    tasks_ = AppSegmented::make<int>(
        {{int(Category::filming), QStringLiteral("Filming")},
         {int(Category::preprod), QStringLiteral("Pre-production")},
         {int(Category::admin), QStringLiteral("Admin")}},
        Binding<int>{[f] { return int(f->category()); }, [f](const int& v) { f->setCategory(Category(v)); }});
    auto* taskLine = SheetParts::hbox(0);
    taskLine->addWidget(tasks_);
    taskLine->addStretch(1);
    what->addLayout(taskLine);
    // No filtering happens in the sheet. The text goes to the form, and syncProjects() refills the
    // combo box if projects() then returns other names.
    find_ = new SheetField(
        QStringLiteral("Type to filter projects"),
        Binding<QString>{[f] { return f->search(); }, [f](const QString& v) { f->setSearch(v); }});
    auto* findRow = new SheetRow(QStringLiteral("Find"));
    findRow->addWidget(find_, 1);
    what->addWidget(findRow);
    project_ = new SheetComboBox;
    project_->setFont(KitFont::font(13));
    project_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // activated is sent when the user picks an entry, even the one already current, and not when
    // code moves the index. So syncProjects() can set the selection without writing back to the
    // form.
    connect(project_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        const QString value = project_->itemData(i).toString();
        // This entry is a command, not a project. By now the combo box already shows it, so
        // syncProjects() first turns it back to the form's project, and the callback runs after
        // that.
        if (value == ManualTimeForm::newTag) {
            syncProjects();  // the selection stays where it was
            if (onNewProject_) onNewProject_();
            return;
        }
        form_->setProject(value);
    });
    newMark_ = new KitLabel(QStringLiteral("NEW"), KitFont::font(9, QFont::Bold), Theme::positive);
    auto* projectRow = new SheetRow(QStringLiteral("Project"));
    projectRow->addWidget(project_, 1);
    projectRow->addWidget(newMark_);
    what->addWidget(projectRow);
    // Bound to the form's client filter, not to a client stored with the entry. Its items are
    // filled in by sync(), where 0 stands for all clients and -1 for projects without one.
    client_ = new SheetPicker(
        Binding<qint64>{[f] { return f->clientFilter(); }, [f](const qint64& v) { f->setClientFilter(v); }});
    auto* clientRow = new SheetRow(QStringLiteral("Client"));
    clientRow->addWidget(client_, 1);
    clientRow->addWidget(new KitLabel(QStringLiteral("follows project"), KitFont::font(10), Theme::dim));
    what->addWidget(clientRow);
    scaffold->addSection(what);

    // When.
    auto* when = new SheetCard(QStringLiteral("When"));
    auto* column = new QWidget;
    // The single entry and the shoot days take turns inside a column of one fixed height, so
    // switching between them does not make the card jump. Whatever is added to either has to fit
    // in 238.
    column->setFixedHeight(238);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    single_ = buildSingle();
    filming_ = buildFilming();
    col->addWidget(single_);
    col->addWidget(filming_);
    col->addStretch(1);
    when->addWidget(column);
    scaffold->addSection(when);

    // Billing, in one of three forms.
    covered_ = new SheetCard(std::nullopt, Theme::positive(), 136);
    // The title stays empty until syncBilling() knows the retainer client's name.
    coveredTitle_ = SheetParts::addCoveredHead(
        covered_->contentLayout(), QStringLiteral("No rate needed: this time counts towards the retainer."),
        390);
    // One binding serves two switches, one in the covered card and one in the out-of-scope card.
    // Flipping the visible one changes the flag that hides its own card and shows the other, where
    // the second switch already stands in the new position.
    Binding<bool> scope{[f] { return f->outOfScope(); }, [f](const bool& v) { f->setOutOfScope(v); }};
    auto* off = SheetParts::hbox(9);
    coveredSwitch_ = new SheetSwitch(scope);
    off->addWidget(coveredSwitch_, 0, Qt::AlignVCenter);
    off->addWidget(new KitLabel(QStringLiteral("Out of retainer scope"), KitFont::font(13), Theme::text), 0,
                   Qt::AlignVCenter);
    off->addWidget(new KitLabel(QStringLiteral("bill this entry separately"), KitFont::font(11), Theme::dim),
                   1, Qt::AlignVCenter);
    covered_->addLayout(off);
    scaffold->addSection(covered_);

    scope_ = new SheetCard(std::nullopt, preColour(), 136);
    auto* on = SheetParts::hbox(9);
    scopeSwitch_ = new SheetSwitch(scope);
    on->addWidget(scopeSwitch_, 0, Qt::AlignVCenter);
    on->addWidget(
        new KitLabel(QStringLiteral("Out of retainer scope"), KitFont::font(13.5, QFont::Bold), preColour), 0,
        Qt::AlignVCenter);
    on->addWidget(
        new KitLabel(QStringLiteral("billed on top of the retainer"), KitFont::font(11), Theme::dim), 1,
        Qt::AlignVCenter);
    scope_->addLayout(on);
    scaffold->addSection(scope_);

    billing_ = new SheetCard(QStringLiteral("Billing"), std::nullopt, 136);
    adminBilling_ = new KitLabel(QStringLiteral("Admin time counts at the project's post-production rate."),
                                 KitFont::font(12), Theme::muted);
    billing_->addWidget(adminBilling_);
    billingRows_ = buildBillingRows();
    billing_->addWidget(billingRows_);
    // Remembers which card holds billingRows_. syncBilling() compares it with the card it needs
    // and moves the rows on a difference, so it must change together with the rows' real place.
    rowsHost_ = billing_;
    scaffold->addSection(billing_);

    // Note.
    auto* noteCard = new SheetCard();
    note_ = new SheetField(f->notePlaceholder(), Binding<QString>{[f] { return f->note(); },
                                                                  [f](const QString& v) { f->setNote(v); }});
    auto* noteRow = new SheetRow(QStringLiteral("Note"));
    noteRow->addWidget(note_, 1);
    noteCard->addWidget(noteRow);
    noteCard->addWidget(
        new KitLabel(QStringLiteral("Move or resize it later by dragging the block in the calendar."),
                     KitFont::font(10.5), Theme::dim));
    scaffold->addSection(noteCard);

    // The cards take the sheet's width; what a card's column once measured, with parts shown
    // that are hidden now, never holds the sheet wider than its 450 points.
    for (SheetCard* card : scaffold->findChildren<SheetCard*>())
        card->setSizePolicy(QSizePolicy::Ignored, card->sizePolicy().verticalPolicy());
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold);
    // Has to come after everything is built: sync() uses the widget pointers without checking them
    // for null.
    SheetParts::syncOn(f, this, [this] { sync(); });
}

// The variant for one entry on one day. Time spent and the start and end times are separate views
// of the same form; no arithmetic between them is done here, so a change in one reaches the others
// through the form and the next sync().
QWidget* AddTimeSheet::buildSingle() {
    ManualTimeForm* f = form_;
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    duration_ = new SheetField(
        QStringLiteral("6 \u00B7 1h30"),
        Binding<QString>{[f] { return f->duration(); }, [f](const QString& v) { f->setDuration(v); }});
    auto* spent = new SheetRow(QStringLiteral("Time spent"));
    spent->addWidget(duration_, 1);
    col->addWidget(spent);
    date_ = new AppDateField(
        Binding<double>{[f] { return f->date(); }, [f](const double& v) { f->setDate(v); }}, 170, today());
    auto* dateRow = new SheetRow(QStringLiteral("Date"));
    dateRow->addWidget(date_);
    dateRow->addStretch();
    col->addWidget(dateRow);
    start_ = new SheetTimeField(Binding<double>{[f] { return f->startTime(); },
                                                [f](const double& v) {
                                                    // Marks the start as set by hand before the value is
                                                    // stored, so that whatever the setter sets off
                                                    // already sees the flag.
                                                    f->startTouched = true;
                                                    f->setStartTime(v);
                                                }},
                                80);
    end_ = new SheetTimeField(
        Binding<double>{[f] { return f->endTime(); }, [f](const double& v) { f->setEndTime(v); }}, 80);
    durationText_ = new KitLabel(QString(), KitFont::font(12), Theme::muted);
    auto* timeRow = new SheetRow(QStringLiteral("Time"));
    timeRow->addWidget(start_);
    // Just a picture between the two times. It is a button because that class draws the icon, and
    // it is disabled so that it cannot be clicked.
    auto* arrow =
        new IconButton(QStringLiteral("arrow.right"), QString(), 14, 10, false, false, Theme::dim());
    arrow->setEnabled(false);
    timeRow->addWidget(arrow);
    timeRow->addWidget(end_);
    timeRow->addWidget(durationText_, 1);
    col->addWidget(timeRow);
    explanation_ = new WrapText(QString(), KitFont::font(10.5), Theme::dim, 390);
    col->addWidget(explanation_);
    return w;
}

// The variant for a shoot of several days. The top row picks a first and last day, and the button
// asks the form to add them; the rows of the list are not made here but in syncDays(), from the
// days the form then holds.
QWidget* AddTimeSheet::buildFilming() {
    ManualTimeForm* f = form_;
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    pickDay_ = new AppDateField(
        Binding<double>{[f] { return f->pickDay(); }, [f](const double& v) { f->setPickDay(v); }}, 92,
        today(), QStringLiteral("d MMM"));
    pickTo_ = new AppDateField(
        Binding<double>{[f] { return f->pickTo(); }, [f](const double& v) { f->setPickTo(v); }}, 92, today(),
        QStringLiteral("d MMM"));
    addDays_ = new SheetTextButton(f->addDaysTitle(), KitFont::font(12.5, QFont::DemiBold), Theme::pause,
                                   [f] { f->addDays(); });
    // The row's content keeps to itself, 6 points apart, so that it fits the sheet beside the label.
    auto* daysRow = new SheetRow(QStringLiteral("Days"));
    auto* pick = SheetParts::hbox(6);
    pick->addWidget(pickDay_);
    pick->addWidget(new KitLabel(QStringLiteral("\u2013"), KitFont::font(11), Theme::dim));
    pick->addWidget(pickTo_);
    pick->addWidget(addDays_);
    pick->addStretch(1);
    daysRow->rowLayout()->addLayout(pick, 1);
    col->addWidget(daysRow);
    auto* list = new QScrollArea;
    // A long shoot scrolls inside this height instead of pushing the hours and the total out of
    // the fixed column around it.
    list->setFixedHeight(128);
    list->setWidgetResizable(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Black at alpha 41 of 255, about 16 percent, so the list reads as a slightly darker well on
    // the card.
    auto* fill = new FillBox(9, [] { return QColor(0, 0, 0, 41); });
    dayColumn_ = new QVBoxLayout(fill);
    dayColumn_->setContentsMargins(5, 5, 5, 5);
    dayColumn_->setSpacing(5);
    // Takes up the spare height, so that a few day rows are not spread over the whole list.
    dayColumn_->addStretch(1);
    list->setWidget(fill);
    list->viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which turns this property on for the widget it is given. Set
    // earlier, it would be undone and the plain background would show behind the translucent fill.
    fill->setAutoFillBackground(false);
    col->addWidget(list);
    // Both fields use one setter, whose first argument says which end is meant: true for the
    // start, false for the end.
    sameFrom_ = new SheetTimeField(
        Binding<double>{[f] { return f->sameFrom(); }, [f](const double& v) { f->setSameHours(true, v); }},
        76);
    sameTo_ = new SheetTimeField(
        Binding<double>{[f] { return f->sameTo(); }, [f](const double& v) { f->setSameHours(false, v); }},
        76);
    auto* same = new SheetRow(QStringLiteral("Same hours"));
    same->addWidget(sameFrom_);
    auto* arrow =
        new IconButton(QStringLiteral("arrow.right"), QString(), 14, 10, false, false, Theme::dim());
    arrow->setEnabled(false);
    same->addWidget(arrow);
    same->addWidget(sameTo_);
    // Beside two time fields the 450-point sheet has no room for the hint on one line: it takes
    // the rest of the row and wraps there rather than being shortened.
    sameHint_ = new WrapText(QStringLiteral("every day, unless you change one"), KitFont::font(10), Theme::dim, 100);
    same->addWidget(sameHint_, 1);
    col->addWidget(same);
    auto* totalLine = SheetParts::hbox(6);
    totalLine->addStretch(1);
    total_ = new KitLabel(QString(), KitFont::font(12.5, QFont::Bold), filmColour);
    total_->setMinimumScale(0.8);
    totalLine->addWidget(total_);
    col->addLayout(totalLine);
    return w;
}

// Unit and rate rows in one widget, so that syncBilling() can move them between two cards as a
// block. The rate row holds both a read-only amount and an editable field, of which one is shown
// at a time.
QWidget* AddTimeSheet::buildBillingRows() {
    ManualTimeForm* f = form_;
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    units_ = AppSegmented::make<bool>(
        {{true, QStringLiteral("Per day")}, {false, QStringLiteral("Per hour")}},
        Binding<bool>{[f] { return f->byDay(); }, [f](const bool& v) { f->setByDay(v); }});
    setByProject_ = new KitLabel(QStringLiteral("set by project"), KitFont::font(10), Theme::dim);
    billedRow_ = new SheetRow(QStringLiteral("Billed"));
    billedRow_->addWidget(units_);
    billedRow_->addWidget(setByProject_);
    billedRow_->addStretch();
    col->addWidget(billedRow_);
    auto* rateRow = new SheetRow(QStringLiteral("Rate"));
    lockedAmount_ = new KitLabel(QString(), KitFont::font(15, QFont::Bold), Theme::text);
    lockedUnit_ = new KitLabel(QString(), KitFont::font(12), Theme::muted);
    auto* locked = SheetParts::hbox(2);
    locked->addWidget(lockedAmount_);
    locked->addWidget(lockedUnit_);
    auto* fromProject =
        new SheetChip(QStringLiteral("from project"), KitFont::font(11, QFont::DemiBold), Theme::muted);
    fromProject->setFill(Theme::chip);
    fromProject->setShape(7, 6);
    fromProject_ = fromProject;
    locked->addSpacing(6);
    locked->addWidget(fromProject);
    locked->addStretch(1);
    // Only clears the lock in the form. The swap from the fixed amount to the editable field
    // happens in syncBilling(), which reads that lock.
    change_ = new SheetTextButton(QStringLiteral("Change"), KitFont::font(12, QFont::DemiBold), Theme::pause,
                                  [f] { f->setRateLocked(false); });
    locked->addWidget(change_);
    lockedRate_ = SheetParts::boxed(locked);
    rateRow->addWidget(lockedRate_, 1);
    rateField_ =
        new SheetField(QStringLiteral("rate for this project"),
                       Binding<QString>{[f] { return f->rate(); }, [f](const QString& v) { f->setRate(v); }},
                       f->rateSuffix(), 200);
    rateRow->addWidget(rateField_);
    rateRow->addStretch();
    col->addWidget(rateRow);
    return w;
}

// Refills the combo box when the names or the need for "Choose…" changed, then selects the form's
// project. With projects A and B and none chosen the entries are Choose…, A, B, a separator and
// New project…; once A is chosen, Choose… goes and A moves from index 1 to 0.
void AddTimeSheet::syncProjects() {
    const ManualTimeForm* f = form_;
    const QStringList names = f->projects();
    const bool choose = f->project().isEmpty();
    if (names != shownProjects_ || choose != shownChoose_) {
        shownProjects_ = names;
        shownChoose_ = choose;
        // Clearing and refilling moves the current index several times; none of those steps should
        // go out as a choice.
        const QSignalBlocker block(project_);
        project_->clear();
        if (choose) project_->addItem(QStringLiteral("Choose\u2026"), QString());
        for (const QString& n : names) project_->addItem(n, n);
        project_->insertSeparator(project_->count());
        project_->addItem(QStringLiteral("New project\u2026"), ManualTimeForm::newTag);
    }
    // Looks up by item data, not by visible text. With no project chosen, the form's empty name
    // matches the empty data of "Choose…", so that entry is selected.
    const int at = project_->findData(f->project());
    if (at >= 0 && project_->currentIndex() != at) {
        const QSignalBlocker block(project_);
        project_->setCurrentIndex(at);
    }
}

// Reads the whole form into the widgets, hidden ones included, so that a variant is up to date
// when it appears. The order matters at the end: texts and visibility must be settled before the
// size is measured.
void AddTimeSheet::sync() {
    ManualTimeForm* f = form_;
    const QString p = f->project();
    header_->setTitle(p);
    const bool hasDot = !p.isEmpty();
    const QColor dot = hasDot ? ProjectColors::color(p) : QColor();
    // Presence and colour are both remembered, so the header is told about the dot when either one
    // changes and left alone otherwise.
    if (hasDot != hadDot_ || dot != shownDot_) {
        hadDot_ = hasDot;
        shownDot_ = dot;
        header_->setDot(hasDot ? std::optional<QColor>(dot) : std::nullopt);
    }
    QStringList tags;
    // Gives the client's name if the project's client is in the list, no tag if the id matches
    // none, "No client" for a chosen project without an id, and nothing while no project is
    // chosen.
    if (const std::optional<qint64> id = f->clientID(p)) {
        for (const Client& c : f->clients())
            if (c.id == *id) tags << c.name;
    } else if (!p.isEmpty()) {
        tags << QStringLiteral("No client");
    }
    if (tags != shownTags_) {
        shownTags_ = tags;
        header_->setTags(tags);
    }
    footer_->setPrimaryTitle(f->addTitle());
    footer_->setPrimaryEnabled(f->canSave());

    tasks_->update();
    find_->sync();
    syncProjects();
    newMark_->setVisible(f->newProjects.count(p) > 0);
    // 0 and -1 share the number space of the client ids, so this relies on no client having either
    // as its id.
    SheetPicker::Items clients{{0, QStringLiteral("All clients")}};
    for (const Client& c : f->clients()) clients.emplace_back(c.id, c.name);
    clients.emplace_back(-1, QStringLiteral("No client"));
    client_->sync(clients);

    single_->setVisible(!f->isMultiDay());
    filming_->setVisible(f->isMultiDay());
    duration_->sync();
    duration_->lineEdit()->setPlaceholderText(f->category() == Category::admin
                                                  ? QStringLiteral("45 \u00B7 1h30")
                                                  : QStringLiteral("6 \u00B7 1h30"));
    date_->update();
    start_->sync();
    end_->sync();
    // An end past midnight takes precedence over the length, which is blank when the form has none
    // to give. Each branch sets the colour too, since the label would otherwise keep the one from
    // the last sync.
    if (f->endsNextDay()) {
        durationText_->setText(QStringLiteral("Must end before midnight"));
        durationText_->setColor(Theme::negative);
    } else {
        const std::optional<qint64> s = f->seconds();
        durationText_->setText(s ? fmtHM(double(*s)) : QString());
        durationText_->setColor(Theme::muted);
    }
    // A date the totals can't count says so where the task's explanation stands.
    const QString dateProblem = f->dateProblem();
    SheetParts::setText(explanation_, dateProblem.isEmpty() ? f->explanation() : dateProblem);
    explanation_->setColor(dateProblem.isEmpty() ? Theme::dim : Theme::negative);
    syncDays();
    syncBilling();
    note_->sync();
    note_->lineEdit()->setPlaceholderText(f->notePlaceholder());
    // Applies the visibility and text changes above at once, so that sizeHint() describes the
    // sheet as it now is. The signal goes out while that differs from the real size, which leaves
    // the resizing to whoever listens.
    if (layout()) layout()->activate();
    if (sizeHint() != size()) emit fittingSizeChanged();
}

// Makes the row for one shoot day. Its callbacks keep the day's id, not a pointer or index,
// because adding and removing days can shift the list beneath them.
AddTimeSheet::DayRowView AddTimeSheet::makeDayRow(const QUuid& id) {
    ManualTimeForm* f = form_;
    // Searches the form's current days at each read. If the day has been removed while its row
    // still exists, the result is empty and the bindings return 0.0 instead of touching a stale
    // entry.
    auto find = [f, id]() -> std::optional<ManualTimeForm::Day> {
        for (const ManualTimeForm::Day& d : f->days())
            if (d.id == id) return d;
        return std::nullopt;
    };
    return SheetParts::makeDayRow(Binding<double>{[find] { return find() ? find()->day : 0.0; },
                                                  [f, id](const double& d) { f->setDay(id, d); }},
                                  Binding<double>{[find] { return find() ? find()->from : 0.0; },
                                                  [f, id](const double& t) { f->setDayTime(id, true, t); }},
                                  Binding<double>{[find] { return find() ? find()->to : 0.0; },
                                                  [f, id](const double& t) { f->setDayTime(id, false, t); }},
                                  [f, id] { f->removeDay(id); }, {100, today(), 62, 6, 18});
}

// Matches the rows to the form's days by id, then refreshes each row, the picker line, the shared
// hours and the total. It also runs while the single entry is showing.
void AddTimeSheet::syncDays() {
    ManualTimeForm* f = form_;
    const std::vector<ManualTimeForm::Day>& days = f->days();
    std::vector<QUuid> ids;
    for (const ManualTimeForm::Day& d : days) ids.push_back(d.id);
    // Must run before the loop below: rows_.at() throws for an id that has no row yet.
    SheetParts::reconcile<QUuid, DayRowView>(rows_, dayColumn_, ids,
                                             [this](const QUuid& id) { return makeDayRow(id); });
    for (const ManualTimeForm::Day& d : days) {
        DayRowView& v = rows_.at(d.id);
        v.day->update();
        v.from->sync();
        v.to->sync();
        v.chip->setText(f->dayText(d));
        const bool bad = f->dayBad(d);
        v.chip->setColor(bad ? Theme::negative : filmColour);
        // The last day cannot be removed. This is worked out again for each row, so with two days
        // both buttons work, and after one is removed the other row's button turns off in the same
        // sync.
        const bool alone = days.size() < 2;
        v.remove->setEnabled(!alone);
        v.remove->setTint(alone ? Theme::off() : Theme::muted());
        v.remove->setHelp(alone ? QStringLiteral("A shoot needs at least one day")
                                : QStringLiteral("Remove this day"));
    }
    addDays_->setTitle(f->addDaysTitle());
    addDays_->setToolTip(f->pickCount() > 1 ? QStringLiteral("Add every day from the first to the last")
                                            : QStringLiteral("Keep this day and move on to the next one"));
    pickDay_->update();
    pickTo_->update();
    sameFrom_->sync();
    sameTo_->sync();
    total_->setText(f->totalText());
    // The same condition that shows the covered card in syncBilling(), so the total turns to the
    // "positive" colour exactly when the retainer takes the time.
    const bool coveredNow = f->retainerClient() && !f->outOfScope();
    total_->setColor(coveredNow ? Theme::positive : filmColour);
}

// Shows one of three cards: covered for a retainer client in scope, out-of-scope for a retainer
// client with the switch on, and plain billing without a retainer, whatever the switch says.
void AddTimeSheet::syncBilling() {
    ManualTimeForm* f = form_;
    const std::optional<Client> retainer = f->retainerClient();
    const bool out = f->outOfScope();
    covered_->setVisible(retainer && !out);
    scope_->setVisible(retainer && out);
    billing_->setVisible(!retainer);
    if (retainer)
        coveredTitle_->setText(QStringLiteral("Covered by ") + retainer->name + QStringLiteral(" retainer"));
    coveredSwitch_->sync();
    scopeSwitch_->sync();
    // The billing rows stand in the out-of-scope card or in the billing card.
    SheetCard* host = retainer ? scope_ : billing_;
    if (rowsHost_ != host) {
        rowsHost_ = host;
        // A widget has one parent, so adding the rows here takes them out of the other card. In
        // the covered case they sit in the out-of-scope card, which is hidden.
        host->addWidget(billingRows_);
    }
    // Without a retainer, the admin sentence and the rows exclude each other through hasRate().
    // With one, the sentence is hidden and the rows depend on the switch alone.
    adminBilling_->setVisible(!retainer && !f->hasRate());
    billingRows_->setVisible(retainer ? out : f->hasRate());

    const bool filming = f->category() == Category::filming;
    // Tasks other than filming have no choice of unit, in or out of scope. For filming the
    // project's lock holds until the entry is out of scope: unitLocked() with the switch on gives
    // false, and the unit can be chosen.
    const bool locked = (filming && f->unitLocked() && !out) || !filming;
    units_->update();
    SheetParts::fade(units_, !locked, 0.45);
    // Shown for filming alone, because for the other tasks it is the task and not the project that
    // fixes the unit.
    setByProject_->setVisible(locked && filming);
    // The condition comes down to filming or out of scope, so the label fades in one case: another
    // task within scope.
    SheetParts::fade(billedRow_->label(), !(!filming && !out), 0.45);
    // An entry out of scope gets the editable field even if the form's rate is locked.
    const bool showLocked = f->rateLocked() && !out;
    lockedRate_->setVisible(showLocked);
    rateField_->setVisible(!showLocked);
    lockedAmount_->setText(currencySymbol() + f->rate());
    // The amount already carries the currency symbol, so it is cut from the front of the suffix:
    // "€/h" would leave "/h". This counts on the suffix starting with currencySymbol().
    lockedUnit_->setText(f->rateSuffix().mid(currencySymbol().size()));
    // The amount and its unit stand whole; the space after the chip gives way.
    for (KitLabel* l : {lockedAmount_, lockedUnit_}) l->setMinimumWidth(l->sizeHint().width());
    rateField_->sync();
    rateField_->setUnit(f->rateSuffix());
    rateField_->lineEdit()->setPlaceholderText(out ? QStringLiteral("rate for this entry")
                                                   : QStringLiteral("rate for this project"));
}
