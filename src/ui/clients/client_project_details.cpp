/*
 * Builds one project's panel from a single snapshot, shown_. Both setData and sync go through
 * read, which joins the page's figures with the model's lists, and then show, which compares the
 * new snapshot with the old one and rebuilds the sections it affects. The text methods and the
 * build methods read the same snapshot, so shown_ has to be replaced before a section is built.
 * Button and menu actions hold the model through a QPointer and carry copies of names, ids or
 * entries, because the snapshot may change before they run. The hover action that a hand-added row
 * sets in the model is cleared before those rows are rebuilt and when the panel is destroyed.
 */
#include "ui/clients/client_project_details.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "store/extras.h"
#include "ui/clients/symbol_label.h"
#include "ui/kit/category_bar.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/project/cost_list.h"
#include "ui/project/project_parts.h"
#include "ui/sheets/sheet_parts.h"

#include <QGridLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace ProjectParts;

namespace {

// Gives null for a missing key and adds nothing to the map. The pointer leads into the map itself,
// so read copies the value straight away.
template <class Map>
const typename Map::mapped_type* lookUp(const Map& map, const QString& key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

KitLabel* sectionTitle(const QString& text, QWidget* parent) {
    return new KitLabel(text, KitFont::tracked(9, QFont::Bold, KitFont::Design::standard, 0.6), Theme::dim,
                        parent);
}

SheetTextButton* plainButton(const QString& title, std::function<void()> action, QWidget* parent) {
    auto* b = new SheetTextButton(title, KitFont::font(11, QFont::DemiBold), Theme::pause, std::move(action),
                                  parent);
    b->setObjectName(title);
    return b;
}

// Not capped: 1200 used of 1000 gives 1.2, and the ring caps it when it draws. Without a positive
// quote the result is 0, which also avoids dividing by zero.
double quoteFraction(const ProjectCost& cost) {
    return cost.quotedMoney() > 0 ? cost.usedMoney() / cost.quotedMoney() : 0;
}

// A priced line with a quote reads "used / quoted" and one without a quote shows the used amount
// alone. A line without a price falls back to its own usedText.
QString lineAmount(const PhaseLine& l) {
    if (l.isPriced())
        return l.quotedMoney() > 0 ? money(l.usedMoney()) + QStringLiteral(" / ") + money(l.quotedMoney())
                                   : money(l.usedMoney());
    return l.usedText();
}

QString extrasTitle(int count) {
    return count == 1 ? QStringLiteral("Extras \u00B7 1 item")
                      : QStringLiteral("Extras \u00B7 ") + QString::number(count) + QStringLiteral(" items");
}

QString entryLabel(const ManualEntry& e) {
    return e.note.isEmpty() ? rawValue(e.category) : e.note;
}

// Both conditions are needed for a length in billed days: filming in a project that films by the
// hour, and other categories in one that films by day, read as hours and minutes.
QString entryLength(const ManualEntry& e, bool byDay) {
    return e.category == Category::filming && byDay ? fmtBilledDays(e.billedDays()) : fmtHM(e.seconds());
}

QString entryHelp(const ManualEntry& e) {
    return rawValue(e.category) + (e.note.isEmpty() ? QString() : QStringLiteral(" \u2013 ") + e.note) +
           QStringLiteral(" \u00B7 right-click to remove");
}

// Walks allCases rather than the map, so the tasks keep one fixed order. A task with 59 seconds is
// left out and one with 60 is kept. Each category returned exists in cats, which lets taskCells
// and buildTasks use at() without a check.
std::vector<Category> shownTasks(const CatSeconds& cats) {
    std::vector<Category> out;
    for (Category c : Categories::allCases)
        if (const auto it = cats.find(c); it != cats.end() && it->second >= 60) out.push_back(c);
    return out;
}

}  // namespace

ClientProjectDetails::ClientProjectDetails(AppModel* model, const ProjectStat& p,
                                           const ClientProjectExtras& x, bool retainer, QWidget* parent)
    : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_TranslucentBackground);
    column_ = column(10, this);
    column_->setContentsMargins(12, 12, 12, 12);
    // Comes last because show adds the sections to column_, which has to exist by then.
    setData(p, x, retainer);
}

ClientProjectDetails::~ClientProjectDetails() {
    dropHoverDelete();
}

// The flag limits this to an action that came from this panel's rows; when they set none, an
// action set elsewhere stays in place. Calling it again does nothing.
void ClientProjectDetails::dropHoverDelete() {
    // A row that goes away sends no leave event: its delete action must not outlive it.
    if (hoverSet_ && model_) model_->hoverDelete = nullptr;
    hoverSet_ = false;
}

// Makes a fresh snapshot and changes nothing in the panel. Without a model it holds just the
// page's figures, and a project missing from the model's maps gets empty lists.
ClientProjectDetails::Shown ClientProjectDetails::read(const ProjectStat& p, const ClientProjectExtras& x,
                                                       bool retainer) const {
    Shown s;
    s.p = p;
    s.x = x;
    s.retainer = retainer;
    if (!model_) return s;
    if (auto* r = lookUp(model_->revisionStats(), p.name)) s.revisions = *r;
    if (auto* m = lookUp(model_->manualEntries(), p.name)) s.manual = *m;
    s.byDay = model_->filmsByDay(p.name);
    s.moneyStyle = ::moneyStyle();
    return s;
}

void ClientProjectDetails::setData(const ProjectStat& p, const ClientProjectExtras& x, bool retainer) {
    show(read(p, x, retainer));
}

// Feeds the page figures already held back in, so a difference can come only from what read
// fetches itself. The snapshot is complete before show moves the old one away.
void ClientProjectDetails::sync() {
    show(read(shown_.p, shown_.x, shown_.retainer));
}

void ClientProjectDetails::show(Shown next) {
    // built_ is tested as well because a first snapshot equal to the default one would otherwise
    // return here and leave the panel empty.
    if (built_ && next == shown_) return;
    // The old snapshot is kept for the comparisons below, and the new one goes in first because
    // the build methods take their figures from shown_, not from an argument.
    const Shown before = std::move(shown_);
    shown_ = std::move(next);
    auto rule = [this] { return ProjectParts::rule(this); };
    if (!built_) {
        built_ = true;
        money_ = buildMoney();
        tasks_ = buildTasks();
        revisions_ = buildRevisions();
        added_ = buildAdded();
        column_->addWidget(money_);
        column_->addWidget(rule());
        column_->addWidget(tasks_);
        column_->addWidget(rule());
        column_->addWidget(revisions_);
        column_->addWidget(rule());
        column_->addWidget(added_);
        return;
    }
    // Only a section whose figures changed is built again, so the per-second refresh leaves
    // the rows (and the one under the pointer) alone.
    auto place = [this](QWidget*& slot, QWidget* fresh) {
        // replaceWidget hands back the old layout item, which the caller owns, but not the widget
        // in it. That widget is hidden at once and deleted later, so a handler of one of its rows
        // can still finish. The slot then points to the new section for the next replacement.
        delete column_->replaceWidget(slot, fresh);
        slot->hide();
        slot->deleteLater();
        slot = fresh;
    };
    const Shown& now = shown_;
    // The retainer decides the sentence and the button of a project without money, and the name is
    // held by the button's action, so a change of either needs a new block.
    if (!(before.x.cost == now.x.cost) || before.retainer != now.retainer || before.p.name != now.p.name)
        place(money_, buildMoney());
    // The cost counts here too, because earnedText disappears once the cost has money of its own.
    // The name is not compared, since nothing in this section uses it.
    if (before.x.cats != now.x.cats || before.p.money != now.p.money || !(before.x.cost == now.x.cost))
        place(tasks_, buildTasks());
    // The "+ New" action holds the project name, so a new name needs a new heading even when the
    // revisions are equal.
    if (before.revisions != now.revisions || before.p.name != now.p.name) place(revisions_, buildRevisions());
    // byDay changes how the filming entries' lengths are written, even when the entries themselves
    // are the same.
    if (before.manual != now.manual || before.byDay != now.byDay || before.p.name != now.p.name)
        place(added_, buildAdded());
}

void ClientProjectDetails::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::continuousRect(QRectF(rect()), 10), Theme::well());
}

// ---- the money block

ClientProjectDetails::MoneyState ClientProjectDetails::moneyState(const ProjectCost& cost) {
    // The first match wins, so a project with both a quote and earnings counts as quoted, and
    // extras decide only when there is neither.
    if (cost.hasQuote()) return MoneyState::quote;
    if (cost.hasMoney()) return MoneyState::earnings;
    if (cost.hasExtras()) return MoneyState::extrasOnly;
    return MoneyState::none;
}

QString ClientProjectDetails::headline() const {
    const ProjectCost& c = shown_.x.cost;
    switch (moneyState()) {
        case MoneyState::quote:
            return c.isOver() ? money(c.over()) + QStringLiteral(" over")
                              : money(c.balance()) + QStringLiteral(" left");
        case MoneyState::earnings:
            return money(c.usedMoney());
        case MoneyState::extrasOnly:
            // No headline here: in this state buildMoney shows only the lines, the extras and the
            // total.
            return {};
        case MoneyState::none:
            return shown_.retainer ? QStringLiteral("Covered by the client's retainer: no hourly earnings.")
                                   : QStringLiteral("No rates or quote yet.");
    }
    return {};
}

QColor ClientProjectDetails::headlineColor() const {
    switch (moneyState()) {
        case MoneyState::quote:
            return shown_.x.cost.isOver() ? Theme::negative() : Theme::positive();
        case MoneyState::earnings:
            return Theme::positive();
        default:
            return Theme::muted();
    }
}

QString ClientProjectDetails::ringText() const {
    if (moneyState() != MoneyState::quote) return {};
    const ProjectCost& c = shown_.x.cost;
    // The percentage comes from the raw amounts, apart from the capped fraction that buildMoney
    // uses for the arc.
    return QString::number(quotePercent(c.usedMoney(), c.quotedMoney())) + QLatin1Char('%');
}

// Being over the quote is tested first. Below that the limit is strict: 850 used of 1000 is
// exactly 0.85 and stays positive, while 851 changes to the idle colour.
QColor ClientProjectDetails::ringColor() const {
    const ProjectCost& c = shown_.x.cost;
    if (c.isOver()) return Theme::negative();
    return quoteFraction(c) > 0.85 ? Theme::idle() : Theme::positive();
}

QString ClientProjectDetails::quoteLine() const {
    if (moneyState() != MoneyState::quote) return {};
    const ProjectCost& c = shown_.x.cost;
    return money(c.usedMoney()) + QStringLiteral(" of ") + money(c.quotedMoney()) +
           QStringLiteral(" quoted \u00B7 ") + ringText() + QStringLiteral(" used");
}

QStringList ClientProjectDetails::phaseRows() const {
    QStringList out;
    const ProjectCost& c = shown_.x.cost;
    const MoneyState state = moneyState();
    // Has to match the cases in which buildMoney calls addPhaseLines: extras alone always give
    // rows, while a quote or earnings give them only with phases or extras present.
    const bool lines =
        state == MoneyState::extrasOnly ||
        ((state == MoneyState::quote || state == MoneyState::earnings) && (c.hasPhases() || c.hasExtras()));
    if (!lines) return out;
    for (const PhaseLine& l : c.lines) out << l.name + QLatin1Char('|') + lineAmount(l);
    if (c.hasExtras()) {
        out << extrasTitle(c.extrasCount) + QLatin1Char('|') + money(c.extras);
        out << QStringLiteral("Total to charge|") + money(c.totalToCharge());
    }
    return out;
}

// Repeats the conditions under which buildMoney adds its button, then the captions of the two
// section headings. A caption changed in one place has to change in the other.
QStringList ClientProjectDetails::buttons() const {
    QStringList out;
    if (moneyState() == MoneyState::earnings) out << QStringLiteral("Set a quote\u2026");
    if (moneyState() == MoneyState::none && !shown_.retainer) out << QStringLiteral("Set rates\u2026");
    out << QStringLiteral("+ New") << QStringLiteral("+ Add\u2026");
    return out;
}

QWidget* ClientProjectDetails::buildMoney() {
    auto* box = new QWidget(this);
    const ProjectCost& c = shown_.x.cost;
    const QString name = shown_.p.name;
    // The action runs long after this method returns, so it holds the name by value and a pointer
    // that turns null if the model goes away.
    QPointer<AppModel> m = model_;
    auto editBudget = [m, name] {
        if (m) m->editBudget(name);
    };
    const MoneyState state = moneyState();
    auto* col = column(8, box);
    if (state == MoneyState::quote) {
        auto* top = row(14);
        auto* ring = new PaintArea(box);
        ring->setFixedSize(54, 54);
        // Capped at a full circle, so 1.2 draws as 1.0 while the text beside it still says how far
        // over the project is.
        const double f = std::min(quoteFraction(c), 1.0);
        const QColor ringCol = ringColor();
        const QString pct = ringText();
        // Everything the drawing needs is captured by value, because it runs at each repaint, when
        // the locals are gone and shown_ may hold other figures.
        ring->paint = [f, ringCol, pct](QPainter& p, const QRectF& r) {
            // The 6 px pen is centred on the circle's edge, so half of it falls outside. The inset
            // of 3 leaves a 48 px circle whose stroke just fits the 54 px area.
            const QRectF circle = r.adjusted(3, 3, -3, -3);
            p.setPen(QPen(Theme::raised(), 6));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle);
            // Nothing is drawn at zero, where the round cap could still leave a dot. Qt counts arc
            // angles in sixteenths of a degree with positive values anticlockwise, so f = 0.25
            // gives a span of -1440, a quarter turn clockwise from the top.
            if (f > 0) {
                QPen pen(ringCol, 6);
                pen.setCapStyle(Qt::RoundCap);
                p.setPen(pen);
                // From the top, clockwise.
                p.drawArc(circle, 90 * 16, -int(std::round(f * 360 * 16)));
            }
            p.setFont(KitFont::font(12, QFont::Bold, KitFont::Design::rounded));
            p.setPen(Theme::text());
            p.drawText(r, Qt::AlignCenter, pct);
        };
        top->addWidget(ring);
        auto* texts = column(2);
        auto* head = label(headline(), 24, QFont::Bold, c.isOver() ? Theme::negative : Theme::positive);
        texts->addWidget(head);
        auto* line = label(quoteLine(), 11, QFont::Normal, Theme::muted);
        line->setMinimumScale(0.85);
        texts->addWidget(line);
        top->addLayout(texts, 1);
        col->addLayout(top);
        if (c.hasPhases() || c.hasExtras()) addPhaseLines(col, box);
    } else if (state == MoneyState::earnings) {
        auto* top = row(8);
        top->addWidget(label(headline(), 24, QFont::Bold, Theme::positive), 0, Qt::AlignBottom);
        auto* note =
            label(QStringLiteral("earned at its rates \u00B7 no quote set"), 11, QFont::Normal, Theme::muted);
        // The items of this row are aligned at the bottom, so the 4 px beneath the small texts
        // lift them towards the baseline of the large amount.
        note->setContentsMargins(0, 0, 0, 4);
        top->addWidget(note, 0, Qt::AlignBottom);
        top->addStretch(1);
        auto* b = plainButton(QStringLiteral("Set a quote\u2026"), editBudget, box);
        b->setContentsMargins(0, 0, 0, 4);
        top->addWidget(b, 0, Qt::AlignBottom);
        col->addLayout(top);
        if (c.hasPhases() || c.hasExtras()) addPhaseLines(col, box);
    } else if (state == MoneyState::extrasOnly) {
        addPhaseLines(col, box);
    } else {
        auto* top = row(8);
        top->addWidget(new SymbolLabel(shown_.retainer ? QStringLiteral("arrow.triangle.2.circlepath")
                                                       : QStringLiteral("eurosign.circle"),
                                       14, Theme::dim, box));
        top->addWidget(label(headline(), 12, QFont::Normal, Theme::muted));
        top->addStretch(1);
        if (!shown_.retainer) top->addWidget(plainButton(QStringLiteral("Set rates\u2026"), editBudget, box));
        col->addLayout(top);
    }
    return box;
}

// Adds one row per phase line and, if there are extras, their row and the total. phaseRows lists
// the same rows as text, so the two have to change together.
void ClientProjectDetails::addPhaseLines(QBoxLayout* outer, QWidget* owner) {
    const ProjectCost& c = shown_.x.cost;
    auto* col = column(5);
    outer->addLayout(col);
    for (const PhaseLine& l : c.lines) {
        auto* r = row(8);
        const QColor task = color(l.category);
        r->addWidget(dot(task, 6, owner), 0, Qt::AlignVCenter);
        // Each row is a layout of its own, so the fixed widths of the name and the amount are what
        // line the bars up from row to row.
        auto* n = label(l.name, 11, QFont::Normal, Theme::muted);
        n->setFixedWidth(100);
        r->addWidget(n);
        const bool over = l.isOver();
        // A line without a quote gets an empty bar. Otherwise the bar is capped at full, and going
        // over shows in the colour instead.
        const double fill = l.quoted > 0 ? std::min(l.fraction(), 1.0) : 0;
        r->addWidget(bar(
                         fill, [over, task] { return over ? Theme::negative() : task; }, 4, 0, owner),
                     1, Qt::AlignVCenter);
        auto* amount = label(lineAmount(l), 10.5, QFont::Normal, over ? Theme::negative : Theme::text,
                             KitFont::Design::monospaced);
        amount->setFixedWidth(128);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        r->addWidget(amount);
        // Labels made without a parent get one here, when their row joins a column that already
        // belongs to the box.
        col->addLayout(r);
    }
    // Without extras no total row follows either; the phase lines stand alone.
    if (!c.hasExtras()) return;
    // A widget rather than a bare layout, so that the whole row can carry the tooltip.
    auto* extras = new QWidget(owner);
    extras->setToolTip(
        QStringLiteral("Driving, parking, travel, gear\u2026 charged on top of the time. Open the "
                       "project in the Tracker to see them."));
    auto* er = row(8, extras);
    er->addWidget(dot(color(ExtraKind::driving), 6, extras), 0, Qt::AlignVCenter);
    er->addWidget(label(extrasTitle(c.extrasCount), 11, QFont::Normal, Theme::muted));
    er->addStretch(1);
    er->addWidget(label(money(c.extras), 10.5, QFont::Normal, Theme::text, KitFont::Design::monospaced));
    col->addWidget(extras);
    col->addWidget(rule(owner));
    auto* total = row(8);
    total->addWidget(label(QStringLiteral("Total to charge"), 11.5, QFont::Bold, Theme::text));
    total->addStretch(1);
    total->addWidget(
        label(money(c.totalToCharge()), 12.5, QFont::Bold, Theme::positive, KitFont::Design::monospaced));
    col->addLayout(total);
}

// ---- time per task

QString ClientProjectDetails::earnedText() const {
    // Hidden when the money block already states the project's money, so the amount does not
    // appear twice. The negated test also hides an amount that is not a number.
    if (!(shown_.p.money > 0) || shown_.x.cost.hasMoney()) return {};
    return QStringLiteral("Earned ") + money(shown_.p.money);
}

QStringList ClientProjectDetails::taskCells() const {
    QStringList out;
    for (Category c : shownTasks(shown_.x.cats))
        out << rawValue(c) + QLatin1Char('|') + fmtHM(shown_.x.cats.at(c));
    return out;
}

QWidget* ClientProjectDetails::buildTasks() {
    auto* box = new QWidget(this);
    auto* col = column(6, box);
    auto* head = row(6);
    head->addWidget(sectionTitle(QStringLiteral("TIME PER TASK"), box));
    head->addStretch(1);
    if (const QString earned = earnedText(); !earned.isEmpty())
        head->addWidget(label(earned, 11, QFont::Bold, Theme::positive));
    col->addLayout(head);
    const std::vector<Category> tasks = shownTasks(shown_.x.cats);
    if (tasks.empty()) {
        col->addWidget(label(QStringLiteral("No time yet."), 11, QFont::Normal, Theme::dim));
        return box;
    }
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(4);
    // All three columns get the same share even when fewer tasks exist, so a single task takes a
    // third of the width instead of stretching across.
    for (int i = 0; i < 3; ++i) {
        grid->setColumnStretch(i, 1);
        grid->setColumnMinimumWidth(i, 10);
    }
    int at = 0;
    for (Category c : tasks) {
        auto* cell = new QWidget(box);
        auto* h = row(6, cell);
        h->addWidget(dot(color(c), 6, cell), 0, Qt::AlignVCenter);
        h->addWidget(label(rawValue(c), 11, QFont::Normal, Theme::muted));
        h->addStretch(1);
        h->addSpacing(4);
        h->addWidget(
            label(fmtHM(shown_.x.cats.at(c)), 11, QFont::DemiBold, Theme::text, KitFont::Design::monospaced));
        // Fills row by row: the fourth task, with at = 3, lands in row 1, column 0.
        grid->addWidget(cell, at / 3, at % 3);
        ++at;
    }
    col->addLayout(grid);
    return box;
}

// ---- revisions

std::optional<QString> ClientProjectDetails::revisionNote(const std::vector<RevisionStat>& revisions) {
    double all = 0, later = 0;
    for (const RevisionStat& r : revisions) {
        all += r.total();
        // An entry without a revision id counts towards the whole only. With 3000 s there and 1000
        // s in a revision, later / all is 0.25 and the note says 25%.
        if (r.revisionID) later += r.total();
    }
    // Passing the first test means all is at least 60, so the division below cannot be by zero.
    if (!(all >= 60) || !(later >= 1)) return std::nullopt;
    return QStringLiteral("\u00B7 took ") + QString::number(qint64(std::round(later / all * 100))) +
           QStringLiteral("% of the time");
}

QStringList ClientProjectDetails::revisionRows() const {
    QStringList out;
    // A single entry means there is nothing to compare, the same limit at which buildRevisions
    // shows its sentence instead of rows.
    if (shown_.revisions.size() <= 1) return out;
    for (const RevisionStat& r : shown_.revisions)
        out << r.title + QLatin1Char('|') + fmtHM(r.total()) + QLatin1Char('|') +
                   (r.isCurrent ? QStringLiteral("current") : QString());
    return out;
}

// An index out of range, or an entry without a revision id, gives an empty menu. The actions keep
// the id and names rather than the index, since the list may change while the menu is open.
std::vector<MenuEntry> ClientProjectDetails::revisionMenu(int index) const {
    if (index < 0 || index >= int(shown_.revisions.size())) return {};
    const RevisionStat& r = shown_.revisions[size_t(index)];
    if (!r.revisionID) return {};
    QPointer<AppModel> m = model_;
    const qint64 id = *r.revisionID;
    const QString name = r.name;
    const QString title = r.title;
    return {MenuEntry::item(QStringLiteral("Rename\u2026"),
                            [m, id, name] {
                                if (m) m->renameRevision(id, name);
                            }),
            MenuEntry::item(QStringLiteral("Delete revision\u2026"), [m, id, title] {
                if (m) m->deleteRevision(id, title);
            })};
}

QWidget* ClientProjectDetails::heading(const QString& title, const std::optional<QString>& note,
                                       const QString& button, std::function<void()> action, QWidget* owner) {
    auto* w = new QWidget(owner);
    auto* h = row(6, w);
    h->addWidget(sectionTitle(title, w));
    if (note) h->addWidget(label(*note, 10, QFont::Normal, Theme::muted));
    h->addStretch(1);
    h->addWidget(plainButton(button, std::move(action), w));
    return w;
}

QWidget* ClientProjectDetails::buildRevisions() {
    // These are plain pointers to the rows of the section about to be replaced, so they are
    // dropped before new ones are collected.
    revisionRows_.clear();
    auto* box = new QWidget(this);
    auto* col = column(4, box);
    const QString name = shown_.p.name;
    QPointer<AppModel> m = model_;
    col->addWidget(heading(
        QStringLiteral("REVISIONS"), revisionNote(shown_.revisions), QStringLiteral("+ New"),
        [m, name] {
            if (m) m->newRevision(name);
        },
        box));
    if (shown_.revisions.size() <= 1) {
        col->addWidget(label(QStringLiteral("No revisions yet: all time counts as Original."), 11,
                             QFont::Normal, Theme::dim));
        return box;
    }
    // Starts at 1 so that totals of zero cannot cause a division by zero. Totals of 3600 and 1800
    // s give bars of full and half length.
    double longest = 1;
    for (const RevisionStat& r : shown_.revisions) longest = std::max(longest, r.total());
    for (size_t i = 0; i < shown_.revisions.size(); ++i) {
        const RevisionStat& r = shown_.revisions[i];
        auto* area = new PaintArea(box);
        area->setToolTip(categoryLine(r.cats, QStringLiteral("  ")));
        auto* h = row(8, area);
        h->addWidget(label(r.title, 11, r.isCurrent ? QFont::DemiBold : QFont::Normal,
                           r.isCurrent ? Theme::text : Theme::muted));
        if (r.isCurrent) h->addWidget(label(QStringLiteral("CURRENT"), 8, QFont::Bold, Theme::dim));
        h->addStretch(1);
        h->addSpacing(6);
        // The track's colour is read when it paints, so it follows the appearance.
        auto* bar = new PaintArea(area);
        bar->setFixedSize(110, 4);
        // The figures are copied into the closure, because r refers into shown_, which show
        // replaces while the old row still exists.
        bar->paint = [cats = r.cats, total = r.total(), fraction = r.total() / longest](QPainter& p,
                                                                                        const QRectF& rect) {
            CategoryBar::paint(p, rect, cats, total, fraction, Theme::raised());
        };
        h->addWidget(bar, 0, Qt::AlignVCenter);
        auto* t = label(fmtHM(r.total()), 11, QFont::Normal, Theme::text, KitFont::Design::monospaced);
        t->setFixedWidth(56);
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(t);
        const int index = int(i);
        // The index stays right because any change to the revisions rebuilds these rows. The menu
        // itself is made on the click.
        if (r.revisionID)
            area->onContextMenu = [this, index](const QPoint& at) { popUpMenu(revisionMenu(index), at); };
        col->addWidget(area);
        revisionRows_.push_back(area);
    }
    return box;
}

// ---- added by hand

QStringList ClientProjectDetails::handRows() const {
    QStringList out;
    const double now = model_ ? model_->now() : 0;
    for (const ManualEntry& e : shown_.manual)
        out << lastEditedText(e.end, now) + QLatin1Char('|') + entryLabel(e) + QLatin1Char('|') +
                   entryLength(e, shown_.byDay);
    return out;
}

std::vector<MenuEntry> ClientProjectDetails::handMenu(int index) const {
    if (index < 0 || index >= int(shown_.manual.size())) return {};
    QPointer<AppModel> m = model_;
    // A copy, so that the delete action names the entry the user clicked even if the list has
    // changed by then.
    const ManualEntry e = shown_.manual[size_t(index)];
    return {MenuEntry::item(QStringLiteral("Delete\u2026"), [m, e] {
        if (m) m->removeManual(e);
    })};
}

QWidget* ClientProjectDetails::buildAdded() {
    // Has to come before the new rows are made, since the ones that may hold the action are about
    // to go.
    dropHoverDelete();
    handRows_.clear();
    auto* box = new QWidget(this);
    auto* col = column(4, box);
    const QString name = shown_.p.name;
    QPointer<AppModel> m = model_;
    col->addWidget(heading(
        QStringLiteral("ADDED BY HAND"), std::nullopt, QStringLiteral("+ Add\u2026"),
        [m, name] {
            // The menu is asked for on the click, so it reflects the model at that moment rather
            // than when the heading was built.
            if (m) popUpMenu(m->addMenu(name, std::nullopt));
        },
        box));
    if (shown_.manual.empty()) {
        col->addWidget(label(QStringLiteral("Nothing yet: admin, pre-production or filming."), 11,
                             QFont::Normal, Theme::dim));
        return box;
    }
    const double now = model_ ? model_->now() : 0;
    for (size_t i = 0; i < shown_.manual.size(); ++i) {
        const ManualEntry& e = shown_.manual[i];
        auto* area = new PaintArea(box);
        area->setToolTip(entryHelp(e));
        auto* h = row(8, area);
        h->addWidget(dot(color(e.category), 6, area), 0, Qt::AlignVCenter);
        auto* when = label(lastEditedText(e.end, now), 10, QFont::Normal, Theme::dim);
        when->setFixedWidth(88);
        h->addWidget(when);
        auto* what = label(entryLabel(e), 11, QFont::Normal, Theme::text);
        what->setElide(Qt::ElideRight);
        h->addWidget(what, 1);
        h->addSpacing(6);
        h->addWidget(
            label(entryLength(e, shown_.byDay), 11, QFont::Normal, Theme::text, KitFont::Design::monospaced));
        const int index = int(i);
        area->onContextMenu = [this, index](const QPoint& at) { popUpMenu(handMenu(index), at); };
        // The hover handler outlives this loop and the snapshot that e refers into, so it keeps
        // its own entry.
        const ManualEntry copy = e;
        area->onHover = [this, m, copy](bool inside) {
            if (!m) return;
            // Tells dropHoverDelete whether there is an action to clear. Leaving the row resets
            // the flag and passes no entry, which ends the hover in the model.
            hoverSet_ = inside;
            m->hoverManual(inside ? std::optional<ManualEntry>(copy) : std::nullopt);
        };
        col->addWidget(area);
        handRows_.push_back(area);
    }
    return box;
}
