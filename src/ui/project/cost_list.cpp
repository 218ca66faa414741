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

#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>

#include <cmath>

using namespace ProjectParts;

qint64 quotePercent(double used, double quoted) {
    return qint64(std::round(used / std::max(quoted, 0.01) * 100.0));
}

namespace {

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
    setAttribute(Qt::WA_TranslucentBackground);
    column_ = column(7, this);
    column_->setContentsMargins(10, 10, 10, 10);
    build();
}

void CostList::setData(const ProjectCost& cost, const std::vector<Extra>& extras) {
    if (cost == cost_ && extras == extras_) return;
    cost_ = cost;
    extras_ = extras;
    build();
}

void CostList::toggleExtras() {
    extrasOpen_ = !extrasOpen_;
    build();
}

QString CostList::amountText(const PhaseLine& l) const {
    if (!(l.rate > 0)) return {};
    if (l.quotedMoney() > 0) return money(l.usedMoney()) + QStringLiteral(" / ") + money(l.quotedMoney());
    return money(l.usedMoney());
}

QString CostList::quoteText() const {
    if (!(cost_.quotedMoney() > 0)) return {};
    return QStringLiteral("Time ") + money(cost_.usedMoney()) + QStringLiteral(" of ") +
           money(cost_.quotedMoney()) + QStringLiteral(" quoted · ") +
           QString::number(quotePercent(cost_.usedMoney(), cost_.quotedMoney())) + QLatin1Char('%');
}

bool CostList::showsTotal() const {
    return cost_.hasExtras() || (cost_.hasPhases() && cost_.hasMoney());
}

void CostList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::continuousRect(QRectF(rect()), 8), Theme::well());
}

void CostList::build() {
    clear(column_);

    auto* head = row(0);
    head->addWidget(label(QStringLiteral("PROJECT COST · ALL TIME"), 9, QFont::Bold, Theme::dim));
    head->addStretch(1);
    if (onAddExtra_) {
        auto* add = new HeaderButton(QStringLiteral("+ Add extra…"), true, onAddExtra_, this);
        add->setToolTip(QStringLiteral("Driving, parking, travel, rented gear… charged on top of the time"));
        head->addWidget(add);
    }
    column_->addLayout(head);

    for (const PhaseLine& l : cost_.lines) {
        const bool over = l.isOver();
        auto* line = column(3);
        auto* top = row(6);
        top->addWidget(dot(color(l.category), 7, this), 0, Qt::AlignVCenter);
        top->addWidget(label(l.name, 11, QFont::DemiBold, Theme::text));
        top->addWidget(label(l.usedText(), 10, QFont::Normal, over ? Theme::negative : Theme::muted));
        if (l.isRounded() && l.rate > 0) top->addWidget(new BilledTag(l.billedText(), this));
        top->addStretch(1);
        top->addSpacing(4);
        if (l.rate > 0) {
            auto* amount = label(amountText(l), 11, QFont::Normal, over ? Theme::negative : Theme::text,
                                 KitFont::Design::monospaced);
            amount->setObjectName(QStringLiteral("amount-") + l.name);
            top->addWidget(amount);
        }
        line->addLayout(top);
        if (l.quoted > 0) {
            auto* bar = row(0);
            bar->addSpacing(13);
            const QColor task = color(l.category);
            bar->addWidget(ProjectParts::bar(
                l.billed() / l.quoted, [over, task] { return over ? Theme::negative() : task; }, 3, 0, this));
            line->addLayout(bar);
        }
        column_->addLayout(line);
    }

    if (cost_.hasExtras() || !extras_.empty()) {
        auto* toggle = new PaintArea(this);
        toggle->setToolTip(extrasOpen_ ? QStringLiteral("Hide the extras")
                                       : QStringLiteral("Show the extras"));
        toggle->onClick = [this] { toggleExtras(); };
        auto* t = row(6, toggle);
        t->addWidget(dot(QColor(0xE3, 0xB3, 0x41), 7, toggle), 0, Qt::AlignVCenter);
        t->addWidget(label(QStringLiteral("Extras"), 11, QFont::DemiBold, Theme::text));
        const qint64 n = std::max<qint64>(cost_.extrasCount, qint64(extras_.size()));
        t->addWidget(label(n == 1 ? QStringLiteral("1 item") : QString::number(n) + QStringLiteral(" items"),
                           10, QFont::Normal, Theme::muted));
        t->addWidget(chevron(extrasOpen_, 8, 10, toggle));
        t->addStretch(1);
        t->addWidget(label(money(cost_.extras), 11, QFont::Normal, Theme::text, KitFont::Design::monospaced));
        column_->addWidget(toggle);

        if (extrasOpen_) {
            for (const Extra& e : extras_) {
                auto* r = new PaintArea(this);
                r->setToolTip(QStringLiteral("Double-click to edit, right-click to remove"));
                r->paint = [](QPainter& p, const QRectF& rect) {
                    p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1), Theme::line());
                };
                auto* h = row(8, r);
                h->setContentsMargins(13, 5, 0, 5);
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
                h->addWidget(
                    label(money(e.amount), 11, QFont::Normal, Theme::text, KitFont::Design::monospaced));
                const Extra copy = e;
                if (onEditExtra_) r->onDoubleClick = [this, copy] { onEditExtra_(copy); };
                r->onContextMenu = [this, copy](const QPoint& at) {
                    std::vector<MenuEntry> menu;
                    if (onEditExtra_)
                        menu.push_back(MenuEntry::item(QStringLiteral("Edit Extra…"),
                                                       [f = onEditExtra_, copy] { f(copy); }));
                    if (onRemoveExtra_)
                        menu.push_back(MenuEntry::item(QStringLiteral("Remove Extra…"),
                                                       [f = onRemoveExtra_, copy] { f(copy); }));
                    popUpMenu(menu, at);
                };
                column_->addWidget(r);
            }
        }
    }

    if (showsTotal()) {
        column_->addSpacing(2);
        column_->addWidget(rule(this));
        auto* total = row(0);
        total->addWidget(label(QStringLiteral("Total to charge"), 12.5, QFont::Bold, Theme::text));
        total->addStretch(1);
        auto* value = label(money(cost_.totalToCharge()), 14, QFont::Bold, Theme::positive,
                            KitFont::Design::monospaced);
        value->setObjectName(QStringLiteral("total"));
        total->addWidget(value);
        column_->addLayout(total);
    }

    if (cost_.quotedMoney() > 0) {
        auto* q = row(0);
        auto* text = label(quoteText(), 10.5, QFont::Normal, Theme::dim);
        text->setObjectName(QStringLiteral("quote"));
        q->addWidget(text);
        q->addStretch(1);
        q->addSpacing(6);
        if (cost_.hasExtras())
            q->addWidget(label(QStringLiteral("extras on top"), 10.5, QFont::Normal, Theme::dim));
        column_->addLayout(q);
    }
}
