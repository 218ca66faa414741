/*
 * Draws the all-time cost of a project as one panel: a row per phase line, foldable extras, the
 * total to charge and a note on the quote. The fixed parts are built once, at construction. After
 * that, new data and a click on the fold both end in one refresh, which works from the stored
 * cost, the stored extras and the fold flag. Rows are matched by line name or extra id, and a
 * record of what each row last showed lets unchanged rows keep their widgets.
 */
#include "ui/project/cost_list.h"

#include "foundation/money.h"
#include "foundation/theme.h"
#include "store/extras.h"
#include "ui/kit/header_button.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/kit/symbols.h"
#include "ui/project/phase_chips.h"
#include "ui/project/project_parts.h"
#include "ui/sheets/sheet_parts.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace ProjectParts;

// Used as a whole percentage of quoted, not capped: 150 of 200 gives 75, 300 of 200 gives 150. The
// floor of 0.01 prevents division by zero, so 5 used against a quote of 0 gives 50000.
qint64 quotePercent(double used, double quoted) {
    return qint64(std::round(used / std::max(quoted, 0.01) * 100.0));
}

namespace {

// The instant is in seconds since the epoch and may have a fraction; it is scaled to milliseconds,
// cut to a whole number and read as a date in local time. 86400.5 becomes 86400500 ms, which is 2
// January 1970 in UTC.
QString dayText(double instant) {
    const QLocale loc;
    return loc.toString(QDateTime::fromMSecsSinceEpoch(qint64(instant * 1000)).date(),
                        QStringLiteral("ddd d MMM"));
}

}  // namespace

CostList::CostList(const ProjectCost& cost, const std::vector<Extra>& extras,
                   std::function<void()> onAddExtra, std::function<void(const Extra&)> onEditExtra,
                   std::function<void(const Extra&)> onRemoveExtra, QWidget* parent)
    : QWidget(parent),
      cost_(cost),
      extras_(extras),
      onAddExtra_(std::move(onAddExtra)),
      onEditExtra_(std::move(onEditExtra)),
      onRemoveExtra_(std::move(onRemoveExtra)) {
    // The rounded fill of paintEvent leaves the corners uncovered, so the widget must not paint a
    // background of its own there.
    setAttribute(Qt::WA_TranslucentBackground);
    column_ = column(7, this);
    column_->setContentsMargins(10, 10, 10, 10);
    // Runs last: it adds to column_ and ends in a sync that reads cost_ and extras_.
    build();
}

// Equal data returns before any widget is touched. The fold flag is left alone, so extras that
// were open stay open across new data.
void CostList::setData(const ProjectCost& cost, const std::vector<Extra>& extras) {
    if (cost == cost_ && extras == extras_) return;
    cost_ = cost;
    extras_ = extras;
    sync();
}

void CostList::toggleExtras() {
    extrasOpen_ = !extrasOpen_;
    sync();
}

QWidget* CostList::lineRow(const QString& lineName) const {
    const auto it = lineRows_.find(lineName);
    return it == lineRows_.end() ? nullptr : it->second.row;
}

// Gives nullptr while the extras are folded, since sync then asks for no extra rows.
QWidget* CostList::extraRow(qint64 extraID) const {
    const auto it = extraRows_.find(extraID);
    return it == extraRows_.end() ? nullptr : it->second.row;
}

// The pointer leads into cost_.lines, so it must not be kept across a setData that brings a
// different cost.
const PhaseLine* CostList::line(const QString& name) const {
    for (const PhaseLine& l : cost_.lines)
        if (l.name == name) return &l;
    return nullptr;
}

// Empty for an unpriced line, "used / quoted" when there is quoted money, otherwise the used money
// alone.
QString CostList::amountText(const PhaseLine& l) const {
    if (!l.isPriced()) return {};
    if (l.quotedMoney() > 0) return money(l.usedMoney()) + QStringLiteral(" / ") + money(l.quotedMoney());
    return money(l.usedMoney());
}

QString CostList::quoteText() const {
    if (!(cost_.quotedMoney() > 0)) return {};
    return QStringLiteral("Time ") + money(cost_.usedMoney()) + QStringLiteral(" of ") +
           money(cost_.quotedMoney()) + QStringLiteral(" quoted · ") +
           QString::number(quotePercent(cost_.usedMoney(), cost_.quotedMoney())) + QLatin1Char('%');
}

// Extras are enough by themselves to show the total; without them the cost needs both phases and
// money.
bool CostList::showsTotal() const {
    return cost_.hasExtras() || (cost_.hasPhases() && cost_.hasMoney());
}

void CostList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::continuousRect(QRectF(rect()), 8), Theme::well());
}

void CostList::build() {
    auto* head = row(0);
    head->addWidget(label(QStringLiteral("PROJECT COST · ALL TIME"), 9, QFont::Bold, Theme::dim));
    head->addStretch(1);
    if (onAddExtra_) {
        auto* add = new HeaderButton(QStringLiteral("+ Add extra…"), true, onAddExtra_, this);
        add->setToolTip(QStringLiteral("Driving, parking, travel, rented gear… charged on top of the time"));
        head->addWidget(add);
    }
    column_->addLayout(head);
    // Added while still empty to hold its place between the heading and the fold; sync puts the
    // line rows in it.
    lineColumn_ = column(7);
    column_->addLayout(lineColumn_);

    auto* toggle = new PaintArea(this);
    toggle_ = toggle;
    toggle->onClick = [this] { toggleExtras(); };
    auto* t = row(6, toggle);
    t->addWidget(dot(QColor(0xE3, 0xB3, 0x41), 7, toggle), 0, Qt::AlignVCenter);
    t->addWidget(label(QStringLiteral("Extras"), 11, QFont::DemiBold, Theme::text));
    extrasCount_ = label(QString(), 10, QFont::Normal, Theme::muted);
    t->addWidget(extrasCount_);
    auto* chevron = new PaintArea(toggle);
    chevron->setFixedSize(10, 10);
    // The flag is read at paint time, so a change needs a repaint, which sync requests. Moving the
    // origin to the centre first makes the symbol turn in place: pointing down when open, right
    // when folded.
    chevron->paint = [this](QPainter& p, const QRectF& r) {
        p.translate(r.center());
        if (!extrasOpen_) p.rotate(-90);
        Symbols::draw(p, QRectF(-r.width() / 2, -r.height() / 2, r.width(), r.height()),
                      QStringLiteral("chevron.down"), 8, Theme::dim(), true);
    };
    t->addWidget(chevron);
    t->addStretch(1);
    extrasAmount_ = label(QString(), 11, QFont::Normal, Theme::text, KitFont::Design::monospaced);
    t->addWidget(extrasAmount_);
    column_->addWidget(toggle);
    extraColumn_ = column(7);
    column_->addLayout(extraColumn_);

    totalBox_ = new QWidget(this);
    auto* tb = column(7, totalBox_);
    tb->setContentsMargins(0, 2, 0, 0);
    tb->addWidget(rule(totalBox_));
    auto* total = row(0);
    total->addWidget(label(QStringLiteral("Total to charge"), 12.5, QFont::Bold, Theme::text));
    total->addStretch(1);
    total_ = label(QString(), 14, QFont::Bold, Theme::positive, KitFont::Design::monospaced);
    total_->setObjectName(QStringLiteral("total"));
    total->addWidget(total_);
    tb->addLayout(total);
    column_->addWidget(totalBox_);

    quoteBox_ = new QWidget(this);
    auto* q = row(0, quoteBox_);
    quote_ = label(QString(), 10.5, QFont::Normal, Theme::dim);
    quote_->setObjectName(QStringLiteral("quote"));
    q->addWidget(quote_);
    q->addStretch(1);
    q->addSpacing(6);
    extrasOnTop_ = label(QStringLiteral("extras on top"), 10.5, QFont::Normal, Theme::dim);
    q->addWidget(extrasOnTop_);
    column_->addWidget(quoteBox_);
    // Must stay after the last widget is made, because sync writes to the labels and boxes created
    // above.
    sync();
}

// Empties the row and builds it anew. The cast relies on sync's factory having given the row a
// vertical layout.
void CostList::fillLine(QWidget* r, const PhaseLine& l) {
    auto* box = static_cast<QVBoxLayout*>(r->layout());
    clear(box);
    const bool over = l.isOver();
    auto* top = row(6);
    top->addWidget(dot(color(l.category), 7, r), 0, Qt::AlignVCenter);
    top->addWidget(label(l.name, 11, QFont::DemiBold, Theme::text));
    top->addWidget(label(l.usedText(), 10, QFont::Normal, over ? Theme::negative : Theme::muted));
    if (l.isRounded() && l.isPriced()) top->addWidget(new BilledTag(l.billedText(), r));
    top->addStretch(1);
    top->addSpacing(4);
    if (l.isPriced()) {
        auto* amount = label(amountText(l), 11, QFont::Normal, over ? Theme::negative : Theme::text,
                             KitFont::Design::monospaced);
        amount->setObjectName(QStringLiteral("amount-") + l.name);
        top->addWidget(amount);
    }
    box->addLayout(top);
    // Also guards the division below. With 3 billed of 4 quoted the bar gets 0.75; the fraction
    // counts billed, not used.
    if (l.quoted > 0) {
        auto* bar = row(0);
        // The dot's 7 plus the row's spacing of 6, so the bar starts under the name.
        bar->addSpacing(13);
        const QColor task = color(l.category);
        bar->addWidget(ProjectParts::bar(
            l.billed() / l.quoted, [over, task] { return over ? Theme::negative() : task; }, 3, 0, r));
        box->addLayout(bar);
    }
}

// Works only on rows from sync's factory: a PaintArea with a horizontal layout.
void CostList::fillExtra(QWidget* w, const Extra& e) {
    auto* r = static_cast<PaintArea*>(w);
    auto* h = static_cast<QHBoxLayout*>(r->layout());
    clear(h);
    const ExtraKind kind = e.kind;
    h->addWidget(kindTile(kind, 20, 6, 10, r));
    auto* texts = column(1);
    auto* top = row(4);
    top->addWidget(label(label(kind), 11, QFont::DemiBold, Theme::text));
    top->addWidget(label(QStringLiteral("· ") + dayText(e.date), 10, QFont::Normal, Theme::dim));
    top->addStretch(1);
    texts->addLayout(top);
    if (!e.note.isEmpty()) {
        auto* note = label(e.note, 10, QFont::Normal, Theme::muted);
        note->setToolTip(kind == ExtraKind::driving ? e.distanceText() : e.note);
        texts->addWidget(note);
    }
    h->addLayout(texts, 1);
    h->addSpacing(6);
    h->addWidget(label(money(e.amount), 11, QFont::Normal, Theme::text, KitFont::Design::monospaced));
    // The handlers outlive this call and setData can replace extras_, so they hold the extra by
    // value. A changed extra is filled again, which renews the copy.
    const Extra copy = e;
    // Assigned in both cases, so a refill leaves no earlier handler behind.
    r->onDoubleClick = onEditExtra_ ? std::function<void()>([this, copy] { onEditExtra_(copy); }) : nullptr;
    r->onContextMenu = [this, copy](const QPoint& at) {
        std::vector<MenuEntry> menu;
        // Each entry takes its own copy of the callback and the extra and does not depend on this
        // list.
        if (onEditExtra_)
            menu.push_back(MenuEntry::item(QStringLiteral("Edit Extra…"), [f = onEditExtra_, copy] { f(copy); }));
        if (onRemoveExtra_)
            menu.push_back(MenuEntry::item(QStringLiteral("Remove Extra…"), [f = onRemoveExtra_, copy] { f(copy); }));
        popUpMenu(menu, at);
    };
}

void CostList::sync() {
    // Phase lines: a row per line, filled again only when its line changed.
    std::vector<QString> names;
    for (const PhaseLine& l : cost_.lines) names.push_back(l.name);
    SheetParts::reconcile<QString, Row>(lineRows_, lineColumn_, names, [this](const QString&) {
        Row r{new QWidget(this)};
        column(3, r.row);
        return r;
    });
    // Forgets lines whose row is gone. Otherwise a line coming back with the same values would
    // match its old record and its new row would stay empty.
    for (auto it = shownLines_.begin(); it != shownLines_.end();)
        it = lineRows_.count(it->first) ? std::next(it) : shownLines_.erase(it);
    for (const PhaseLine& l : cost_.lines) {
        const auto shown = shownLines_.find(l.name);
        if (shown != shownLines_.end() && shown->second == l) continue;
        fillLine(lineRows_.at(l.name).row, l);
        shownLines_[l.name] = l;
    }

    // The extras: the folding row, and a row per extra while open.
    const bool anyExtras = cost_.hasExtras() || !extras_.empty();
    toggle_->setVisible(anyExtras);
    toggle_->setToolTip(!anyExtras  ? QString()
                        : extrasOpen_ ? QStringLiteral("Hide the extras")
                                      : QStringLiteral("Show the extras"));
    // The larger of the two counts wins: 3 in the cost with 2 extras in hand reads "3 items".
    const qint64 n = std::max<qint64>(cost_.extrasCount, qint64(extras_.size()));
    extrasCount_->setText(n == 1 ? QStringLiteral("1 item") : QString::number(n) + QStringLiteral(" items"));
    extrasAmount_->setText(money(cost_.extras));
    toggle_->update();
    std::vector<qint64> ids;
    // Folded, the id list stays empty, so the rows go and are made and filled again on opening.
    if (anyExtras && extrasOpen_)
        for (const Extra& e : extras_) ids.push_back(e.id);
    SheetParts::reconcile<qint64, Row>(extraRows_, extraColumn_, ids, [this](const qint64&) {
        auto* r = new PaintArea(this);
        r->setToolTip(QStringLiteral("Double-click to edit, right-click to remove"));
        r->paint = [](QPainter& p, const QRectF& rect) {
            p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1), Theme::line());
        };
        row(8, r)->setContentsMargins(13, 5, 0, 5);
        return Row{r};
    });
    for (auto it = shownExtras_.begin(); it != shownExtras_.end();)
        it = extraRows_.count(it->first) ? std::next(it) : shownExtras_.erase(it);
    // Must be the same condition as for the ids above: at() throws for an extra without a row.
    if (anyExtras && extrasOpen_) {
        for (const Extra& e : extras_) {
            const auto shown = shownExtras_.find(e.id);
            if (shown != shownExtras_.end() && shown->second == e) continue;
            fillExtra(extraRows_.at(e.id).row, e);
            shownExtras_[e.id] = e;
        }
    }

    totalBox_->setVisible(showsTotal());
    total_->setText(money(cost_.totalToCharge()));
    // The same test as in quoteText, so the box is hidden whenever that text is empty.
    quoteBox_->setVisible(cost_.quotedMoney() > 0);
    quote_->setText(quoteText());
    extrasOnTop_->setVisible(cost_.hasExtras());
}
