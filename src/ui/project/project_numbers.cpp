/*
 * Turns one project's figures into cards in two columns and keeps them current. setData takes a
 * snapshot through read, returns early when it equals the last one, and otherwise lets build
 * compare old and new card by card. A card is then left alone, refilled in place or replaced. Each
 * shape function lists what decides a card's rows; the matching build function stores that shape
 * together with pointers to its value labels, and the fill function writes through those pointers
 * only while the shape still holds. The row-text functions work from the same snapshot and never
 * look at the widgets.
 */
#include "ui/project/project_numbers.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "model/app_section.h"
#include "store/extras.h"
#include "ui/kit/card_background.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/header_button.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/kit/symbols.h"
#include "ui/project/phase_chips.h"
#include "ui/project/project_parts.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace ProjectParts;

CatSeconds postOnly(const CatSeconds& cats) {
    CatSeconds out;
    for (const auto& [c, s] : cats)
        if (isPost(c)) out[c] = s;
    return out;
}

namespace {

// Null when the key is absent, and nothing is inserted. The pointer aims into the map itself, so
// read copies the value at once instead of keeping the pointer.
template <class List>
const typename List::mapped_type* lookUp(const List& map, const QString& key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// The frame of a card and the column inside it that takes the rows. The column is part of the
// frame's layout and lives no longer than the frame does.
struct Card {
    QWidget* widget = nullptr;
    QVBoxLayout* list = nullptr;
};

Card card(const QString& title, QWidget* accessory, QWidget* parent) {
    auto* c = new CardBackground(14, false, false, std::nullopt, parent);
    auto* col = column(8, c);
    col->setContentsMargins(14, 12, 14, 12);
    auto* head = row(6);
    head->addWidget(new Eyebrow(title, c));
    head->addStretch(1);
    head->addSpacing(6);
    if (accessory) head->addWidget(accessory);
    // Joining the card's layout reparents the widgets in the head row, so an accessory created
    // under another parent is destroyed together with this card when the card is replaced.
    col->addLayout(head);
    auto* list = column(2);
    col->addLayout(list);
    return {c, list};
}

// One line of a card: dot, name, optional tag and value. valueLabel and tagWidget hand back the
// widgets for later refills; tagWidget is written only when there is a tag, so the caller has to
// start it at null.
QWidget* rowWidget(QColor color, const QString& name, const QString& value, bool bold,
                   const std::optional<QString>& tag, QWidget* parent, KitLabel** valueLabel = nullptr,
                   BilledTag** tagWidget = nullptr) {
    auto* w = new QWidget(parent);
    auto* h = row(8, w);
    h->setContentsMargins(0, 2, 0, 2);
    h->addWidget(dot(color, 6, w), 0, Qt::AlignVCenter);
    h->addWidget(label(name, 12, bold ? QFont::DemiBold : QFont::Normal, bold ? Theme::text : Theme::muted));
    if (tag) {
        auto* t = new BilledTag(*tag, w);
        h->addWidget(t);
        if (tagWidget) *tagWidget = t;
    }
    // The stretch pushes the value to the right edge, and the fixed spacing keeps 6 pixels between
    // it and the name when the row gets tight.
    h->addStretch(1);
    h->addSpacing(6);
    auto* v = label(value, 12, QFont::Normal, Theme::text);
    v->setTabular(true);
    h->addWidget(v);
    if (valueLabel) *valueLabel = v;
    return w;
}

PaintArea* dashed(const QString& title, std::function<void()> action, QWidget* parent) {
    auto* b = new PaintArea(parent);
    b->setFixedHeight(34);
    b->paint = [title](QPainter& p, const QRectF& r) {
        QPen pen(Theme::border(), 1);
        pen.setDashPattern({4, 3});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Insetting by half the pen's width keeps the 1 pixel outline wholly inside the widget;
        // drawn on the edge itself, half of it would be clipped.
        p.drawPath(KitPaint::continuousRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 10));
        p.setFont(KitFont::font(12, QFont::DemiBold));
        p.setPen(Theme::muted());
        p.drawText(r, Qt::AlignCenter, title);
    };
    b->onClick = std::move(action);
    b->setObjectName(title);
    return b;
}

}  // namespace

ProjectNumbers::ProjectNumbers(AppModel* model, const StatsProjectData& d, QWidget* parent)
    : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The columns have to exist before setData, whose first call always runs a full build into
    // them.
    columns_ = row(12, this);
    setData(d);
}

// Gathers everything the cards depend on into one value that can be compared. Without a model only
// the passed figures are filled in and the other fields keep their defaults.
ProjectNumbers::Shown ProjectNumbers::read(const StatsProjectData& d) const {
    Shown s;
    s.d = d;
    if (!model_) return s;
    if (auto* e = lookUp(model_->extras(), s.d.name)) s.extras = *e;
    if (auto* m = lookUp(model_->manualEntries(), s.d.name)) s.manual = *m;
    if (auto* r = lookUp(model_->revisionStats(), s.d.name)) s.revisions = *r;
    s.byDay = model_->filmsByDay(s.d.name);
    s.moneyStyle = ::moneyStyle();
    return s;
}

void ProjectNumbers::setData(const StatsProjectData& d) {
    Shown next = read(d);
    if (built_ && next == shown_) return;
    // The old snapshot is kept for comparison, while shown_ takes the new one before build runs,
    // because the build, fill and shape functions all read shown_.
    const Shown before = std::move(shown_);
    shown_ = std::move(next);
    // A full rebuild is needed for another project, since the buttons capture the project's name,
    // and when post-production appears or disappears, since that changes which cards exist and in
    // which column they stand.
    const bool all = !built_ || before.d.name != shown_.d.name ||
                     hasPost(before.d.cost.type) != hasPost(shown_.d.cost.type);
    built_ = true;
    build(before, all);
}

namespace {
// A line with a rate shows even when unused; one without a rate needs more than 0.01 used, so
// 0.005 stays hidden. Each walk over the cost lines must apply this same test, because costValues_
// and costTags_ count only the lines shown.
bool showsLine(const PhaseLine& l) {
    return l.rate > 0 || l.used > 0.01;
}
}  // namespace

// Mirrors the rows of buildCost from the snapshot, so a change to what a row shows has to be made
// in both places. The third field is filled only for priced lines whose time is rounded.
QStringList ProjectNumbers::costRows() const {
    QStringList out;
    for (const PhaseLine& l : shown_.d.cost.lines) {
        if (!showsLine(l)) continue;
        if (l.isPriced())
            out << l.name + QLatin1Char('|') + money(l.usedMoney()) + QLatin1Char('|') +
                       (l.isRounded() ? l.billedText() : QString());
        else
            out << l.name + QLatin1Char('|') + l.usedText() + QLatin1Char('|');
    }
    for (const Extra& e : shown_.extras)
        out << label(e.kind) + QLatin1Char('|') + money(e.amount) + QLatin1Char('|');
    return out;
}

QStringList ProjectNumbers::handRows() const {
    QStringList out;
    const double now = model_ ? model_->now() : 0;
    for (const ManualEntry& m : shown_.manual) {
        // Days are used only for filming, and only in a project whose filming goes by the day;
        // other entries read as hours and minutes. buildHand makes the same choice.
        const QString value = (m.category == Category::filming && shown_.byDay)
                                  ? fmtBilledDays(m.billedDays())
                                  : fmtHM(m.seconds());
        const QString title = m.note.isEmpty() ? rawValue(m.category) : m.note;
        out << title + QLatin1Char('|') + value + QLatin1Char('|') + rawValue(m.category) +
                   QStringLiteral(" · ") + completedDate(m.end, now);
    }
    return out;
}

std::vector<std::pair<Category, double>> ProjectNumbers::shownTasks() const {
    std::vector<std::pair<Category, double>> tasks;
    // Walking allCases instead of the map fixes the order that the stable sort keeps among equal
    // times. With 50, 3600, 7200 and 3600 seconds, the 50 is dropped, 7200 comes first and the two
    // 3600s follow in allCases order.
    for (Category c : Categories::allCases) {
        const auto it = shown_.d.cats.find(c);
        if (it != shown_.d.cats.end() && it->second >= 60) tasks.push_back({c, it->second});
    }
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return tasks;
}

QStringList ProjectNumbers::taskRows() const {
    QStringList out;
    for (const auto& [c, s] : shownTasks())
        out << rawValue(c) + QLatin1Char('|') + fmtHM(s) + QLatin1Char('|');
    return out;
}

QStringList ProjectNumbers::revisionRows() const {
    QStringList out;
    // With fewer than two revisions there is nothing to compare. buildRevisions and revisionShape
    // use the same limit, and the three have to agree.
    if (shown_.revisions.size() < 2) return out;
    for (const RevisionStat& r : shown_.revisions)
        out << r.title + QLatin1Char('|') + fmtHM(r.total()) + QLatin1Char('|') +
                   (r.isCurrent ? QStringLiteral("current") : QString());
    return out;
}

QString ProjectNumbers::revisionShare() const {
    double all = 0;
    double later = 0;
    for (size_t i = 0; i < shown_.revisions.size(); ++i) {
        all += shown_.revisions[i].total();
        if (i > 0) later += shown_.revisions[i].total();
    }
    // The share of everything after the first revision, rounded to a whole percent: totals of
    // 6000, 1500 and 500 give 2000 of 8000, so 25%. The test on all avoids dividing by zero when
    // no time is recorded.
    const qint64 p = all > 0 ? qint64(std::round(later / all * 100.0)) : 0;
    return QString::number(p) + QStringLiteral("% of the time");
}

bool ProjectNumbers::showsExtrasHint() const {
    return !shown_.d.cost.hasExtras();
}

// Builds a fresh cost card and points costShape_, costValues_ and costTags_ at it. From here on
// fillCost writes to the new card, so the caller must put it in place of the old one.
QWidget* ProjectNumbers::buildCost() {
    const StatsProjectData& d = shown_.d;
    const QString name = d.name;
    // The actions below hold their own guarded pointer, so a click after the model is gone does
    // nothing.
    QPointer<AppModel> m = model_;
    auto* add = new HeaderButton(
        QStringLiteral("+ Add extra…"), true,
        [m, name] {
            if (m) m->addExtra(name);
        },
        this);
    Card cost = card(QStringLiteral("Cost"), add, this);
    costShape_ = costShape();
    costValues_.clear();
    costTags_.clear();
    for (const PhaseLine& l : d.cost.lines) {
        if (!showsLine(l)) continue;
        KitLabel* value = nullptr;
        BilledTag* tag = nullptr;
        if (l.isPriced())
            cost.list->addWidget(rowWidget(color(l.category), l.name, money(l.usedMoney()), false,
                                           l.isRounded() ? std::optional<QString>(l.billedText()) : std::nullopt,
                                           cost.widget, &value, &tag));
        else
            cost.list->addWidget(
                rowWidget(color(l.category), l.name, l.usedText(), false, std::nullopt, cost.widget, &value));
        // Both lists grow by one for each line shown, with a null tag where there is none, so a
        // single index serves both.
        costValues_.push_back(value);
        costTags_.push_back(tag);
    }
    for (const Extra& e : shown_.extras) {
        auto* r = new PaintArea(cost.widget);
        r->setToolTip(QStringLiteral("Double-click to edit, right-click to remove"));
        auto* h = row(8, r);
        h->setContentsMargins(0, 2, 0, 2);
        const ExtraKind kind = e.kind;
        h->addWidget(kindTile(kind, 18, 5, 9, r));
        auto* texts = column(0);
        texts->addWidget(label(label(kind), 12, QFont::Normal, Theme::muted));
        if (!e.note.isEmpty()) texts->addWidget(label(e.note, 10, QFont::Normal, Theme::dim));
        h->addLayout(texts, 1);
        h->addSpacing(6);
        auto* v = label(money(e.amount), 12, QFont::Normal, Theme::text, KitFont::Design::monospaced);
        h->addWidget(v);
        // The actions keep their own copy, because shown_.extras is replaced by the next snapshot
        // while this row may still be on screen.
        const Extra copy = e;
        r->onDoubleClick = [m, copy] {
            if (m) m->editExtra(copy);
        };
        r->onContextMenu = [m, copy](const QPoint& at) {
            popUpMenu({MenuEntry::item(QStringLiteral("Edit Extra…"),
                                       [m, copy] {
                                           if (m) m->editExtra(copy);
                                       }),
                       MenuEntry::item(QStringLiteral("Remove Extra…"),
                                       [m, copy] {
                                           if (m) m->removeExtra(copy);
                                       })},
                      at);
        };
        cost.list->addWidget(r);
    }
    // The hint depends on the cost figures, not on shown_.extras. costShape records the same
    // condition, so a change of it rebuilds the card.
    if (!d.cost.hasExtras()) {
        cost.list->addSpacing(2);
        cost.list->addWidget(label(QStringLiteral("No extras yet: driving, parking, travel, gear…"), 10.5,
                                   QFont::Normal, Theme::dim));
    }

    return cost.widget;
}

QWidget* ProjectNumbers::buildHand() {
    const StatsProjectData& d = shown_.d;
    const QString name = d.name;
    QPointer<AppModel> m = model_;
    // The row under the pointer goes now and sends no leave event: its delete action must
    // not outlive it.
    if (hoverSet_ && model_) model_->hoverDelete = nullptr;
    hoverSet_ = false;
    auto addMenu = [m, name] {
        if (m) popUpMenu(m->addMenu(name, std::nullopt));
    };
    QWidget* hand = nullptr;
    // Without entries the whole card gives way to a single dashed button that opens the same menu.
    if (shown_.manual.empty()) {
        hand = dashed(QStringLiteral("+ Add time"), addMenu, this);
    } else {
        Card c = card(QStringLiteral("Added by hand"),
                      new HeaderButton(QStringLiteral("+ Add…"), true, addMenu, this), this);
        const double now = model_ ? model_->now() : 0;
        for (const ManualEntry& e : shown_.manual) {
            auto* r = new PaintArea(c.widget);
            auto* h = row(8, r);
            h->setContentsMargins(0, 2, 0, 2);
            h->addWidget(dot(color(e.category), 6, r), 0, Qt::AlignVCenter);
            auto* texts = column(0);
            texts->addWidget(
                label(e.note.isEmpty() ? rawValue(e.category) : e.note, 12, QFont::Normal, Theme::muted));
            texts->addWidget(label(rawValue(e.category) + QStringLiteral(" · ") + completedDate(e.end, now),
                                   10, QFont::Normal, Theme::dim));
            h->addLayout(texts, 1);
            h->addSpacing(6);
            const QString value = (e.category == Category::filming && shown_.byDay)
                                      ? fmtBilledDays(e.billedDays())
                                      : fmtHM(e.seconds());
            h->addWidget(label(value, 12, QFont::Normal, Theme::text, KitFont::Design::monospaced));
            const ManualEntry copy = e;
            r->onContextMenu = [m, copy](const QPoint& at) {
                popUpMenu({MenuEntry::item(QStringLiteral("Delete…"),
                                           [m, copy] {
                                               if (m) m->removeManual(copy);
                                           })},
                          at);
            };
            // The row is a descendant of this widget and so cannot outlive the captured this.
            // hoverSet_ notes that the model holds this row's delete action, which tells a later
            // rebuild to take it back.
            r->onHover = [this, m, copy](bool inside) {
                if (!m) return;
                hoverSet_ = inside;
                m->hoverManual(inside ? std::optional<ManualEntry>(copy) : std::nullopt);
            };
            c.list->addWidget(r);
        }
        hand = c.widget;
    }

    return hand;
}

QWidget* ProjectNumbers::buildTasks() {
    const StatsProjectData& d = shown_.d;
    const QString name = d.name;
    QPointer<AppModel> m = model_;
    auto* total = label(d.allSeconds() >= 60 ? fmtHM(d.allSeconds()) : QStringLiteral("\u2013"), 12,
                        QFont::Bold, Theme::text, KitFont::Design::monospaced);
    Card tasks = card(QStringLiteral("Time per task"), total, this);
    tasksTotal_ = total;
    taskValues_.clear();
    taskBars_.clear();
    taskShape_ = taskShape();
    const auto ordered = shownTasks();
    // The list is sorted, so the first task has the most time and sets the scale for the bars:
    // with 7200 and 3600 seconds they fill to 1 and 0.5.
    const double most = ordered.empty() ? 0.0 : ordered.front().second;
    if (ordered.empty())
        tasks.list->addWidget(label(QStringLiteral("No time tracked yet."), 11, QFont::Normal, Theme::dim));
    for (const auto& [c, s] : ordered) {
        auto* w = new QWidget(tasks.widget);
        auto* h = row(8, w);
        h->setContentsMargins(0, 2, 0, 2);
        h->addWidget(dot(color(c), 6, w), 0, Qt::AlignVCenter);
        auto* n = label(rawValue(c), 12, QFont::Normal, Theme::muted);
        // Each row has a layout of its own, so only the fixed widths of name and value make the
        // bars line up from row to row.
        n->setFixedWidth(74);
        h->addWidget(n);
        const QColor col = color(c);
        auto* b = ProjectParts::bar(
            most > 0 ? s / most : 0, [col] { return col; }, 4, 3, w);
        h->addWidget(b, 1);
        auto* v = label(fmtHM(s), 12, QFont::Normal, Theme::text, KitFont::Design::monospaced);
        v->setFixedWidth(58);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(v);
        tasks.list->addWidget(w);
        taskBars_.push_back(b);
        taskValues_.push_back(v);
    }
    return tasks.widget;
}

// Lists each line's name, category, pricing and tag, then whether there are extras. If a priced
// line starts being rounded, its last field goes from empty to "billed" and the card is rebuilt,
// since fillCost can change a tag's text but cannot add a tag.
QStringList ProjectNumbers::costShape() const {
    QStringList out;
    for (const PhaseLine& l : shown_.d.cost.lines) {
        if (!showsLine(l)) continue;
        out << l.name + QLatin1Char('|') + QString::number(int(l.category)) + QLatin1Char('|') +
                   (l.isPriced() ? QStringLiteral("priced") : QString()) + QLatin1Char('|') +
                   (l.isPriced() && l.isRounded() ? QStringLiteral("billed") : QString());
    }
    out << (shown_.d.cost.hasExtras() ? QStringLiteral("extras") : QString());
    return out;
}

// Order counts here: the card is rebuilt when a task reaches a minute and also when one task
// overtakes another, as the rows would otherwise carry the wrong names.
std::vector<Category> ProjectNumbers::taskShape() const {
    std::vector<Category> out;
    for (const auto& [c, s] : shownTasks()) out.push_back(c);
    return out;
}

void ProjectNumbers::fillCost() {
    size_t i = 0;
    for (const PhaseLine& l : shown_.d.cost.lines) {
        // Hidden lines do not advance i, which keeps it in step with the labels stored by
        // buildCost.
        if (!showsLine(l) || i >= costValues_.size()) continue;
        if (BilledTag* tag = costTags_[i]) tag->setText(l.billedText());
        costValues_[i++]->setText(l.isPriced() ? money(l.usedMoney()) : l.usedText());
    }
}

void ProjectNumbers::fillTasks() {
    const StatsProjectData& d = shown_.d;
    tasksTotal_->setText(d.allSeconds() >= 60 ? fmtHM(d.allSeconds()) : QStringLiteral("\u2013"));
    const auto ordered = shownTasks();
    const double most = ordered.empty() ? 0.0 : ordered.front().second;
    // Every bar is set again, not just that of the running task, because a longer first task
    // shrinks the others: 3600 of 7200 is 0.5, but 3600 of 9000 is 0.4.
    for (size_t i = 0; i < ordered.size() && i < taskValues_.size(); ++i) {
        setBarFraction(taskBars_[i], most > 0 ? ordered[i].second / most : 0);
        taskValues_[i]->setText(fmtHM(ordered[i].second));
    }
}

QStringList ProjectNumbers::revisionShape() const {
    QStringList out;
    if (shown_.revisions.size() < 2) return out;
    for (const RevisionStat& r : shown_.revisions)
        out << r.title + (r.isCurrent ? QStringLiteral("|current") : QStringLiteral("|"));
    return out;
}

void ProjectNumbers::fillRevisions() {
    // While the card is only the dashed button, the share label is null and the value list empty,
    // so this function changes nothing.
    if (revisionShare_) revisionShare_->setText(revisionShare());
    for (size_t i = 0; i < shown_.revisions.size() && i < revisionValues_.size(); ++i)
        revisionValues_[i]->setText(fmtHM(shown_.revisions[i].total()));
}

QWidget* ProjectNumbers::buildRevisions() {
    const StatsProjectData& d = shown_.d;
    const QString name = d.name;
    QPointer<AppModel> m = model_;
    auto newRevision = [m, name] {
        if (m) m->newRevision(name);
    };
    revisionShape_ = revisionShape();
    // Reset before the early return below, so that fillRevisions never writes to labels of the
    // card being replaced.
    revisionShare_ = nullptr;
    revisionValues_.clear();
    if (shown_.revisions.size() < 2) {
        return dashed(QStringLiteral("+ New revision"), newRevision, this);
    } else {
        auto* acc = new QWidget(this);
        auto* ah = row(6, acc);
        revisionShare_ = label(revisionShare(), 10.5, QFont::Normal, Theme::dim);
        ah->addWidget(revisionShare_);
        ah->addWidget(new HeaderButton(QStringLiteral("+ New"), true, newRevision, acc));
        Card revs = card(QStringLiteral("Revisions"), acc, this);
        for (const RevisionStat& r : shown_.revisions) {
            KitLabel* value = nullptr;
            revs.list->addWidget(rowWidget(r.isCurrent ? Theme::pause() : Theme::dim(), r.title, fmtHM(r.total()),
                                           r.isCurrent, std::nullopt, revs.widget, &value));
            revisionValues_.push_back(value);
        }
        return revs.widget;
    }
}

void ProjectNumbers::build(const Shown& before, bool all) {
    // Each card is rebuilt only when what it shows changed, so the per-second refresh of a
    // live project leaves the hand-added rows (and their hover) alone.
    auto place = [](QWidget*& slot, QWidget* fresh, QBoxLayout* in) {
        // replaceWidget hands back the old layout item, which the caller has to delete. The new
        // card takes the same position, so the stretch at the column's end stays last.
        delete in->replaceWidget(slot, fresh);
        // deleteLater waits for the event loop, so the old card is hidden first to keep it from
        // showing over the new one.
        slot->hide();
        slot->deleteLater();
        slot = fresh;
    };
    const StatsProjectData& d = shown_.d;
    const bool post = hasPost(d.cost.type);
    if (all) {
        // Done before the columns are cleared, because the hovered row goes with them.
        if (hoverSet_ && model_) model_->hoverDelete = nullptr;
        hoverSet_ = false;
        clear(columns_);
        cost_ = hand_ = tasks_ = revisions_ = nullptr;
        left_ = column(12);
        right_ = column(12);
        QBoxLayout* left = left_;
        QBoxLayout* right = right_;
        cost_ = buildCost();
        hand_ = buildHand();
        left->addWidget(cost_);
        // With post-production, cost and hand-added time share the left column, and tasks and
        // revisions fill the right. Without it the hand-added time moves to the right, and tasks_
        // and revisions_ stay null.
        if (post) {
            left->addWidget(hand_);
            tasks_ = buildTasks();
            revisions_ = buildRevisions();
            right->addWidget(tasks_);
            right->addWidget(revisions_);
        } else {
            right->addWidget(hand_);
        }
        left->addStretch(1);
        right->addStretch(1);
        columns_->addLayout(left, 1);
        columns_->addLayout(right, 1);
        return;
    }
    if (!(before.d.cost == d.cost) || before.extras != shown_.extras) {
        // Labels of extras are not stored, so any change to the extras replaces the card even when
        // the shape is the same.
        if (before.extras == shown_.extras && costShape() == costShape_)
            fillCost();
        else
            place(cost_, buildCost(), left_);
    }
    // byDay counts too, since it switches filming entries between days and hours without changing
    // the entries themselves.
    if (before.manual != shown_.manual || before.byDay != shown_.byDay)
        place(hand_, buildHand(), post ? left_ : right_);
    // post also guarantees that tasks_ and revisions_ exist here, because a change of it would
    // have taken the full rebuild above.
    if (post && before.d.cats != d.cats) {
        if (taskShape() == taskShape_)
            fillTasks();
        else
            place(tasks_, buildTasks(), right_);
    }
    if (post && before.revisions != shown_.revisions) {
        if (revisionShape() == revisionShape_)
            fillRevisions();
        else
            place(revisions_, buildRevisions(), right_);
    }
}
