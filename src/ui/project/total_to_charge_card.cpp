#include "ui/project/total_to_charge_card.h"

#include "foundation/money.h"
#include "foundation/theme.h"
#include "ui/kit/card_background.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/kit_paint.h"
#include "ui/project/cost_list.h"
#include "ui/project/project_parts.h"

#include <QHBoxLayout>
#include <QPainter>

using namespace ProjectParts;

TotalToChargeCard::TotalToChargeCard(const StatsProjectData& d, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = column(0, this);
    auto* card = new CardBackground(14, false, false, std::nullopt, this);
    outer->addWidget(card);
    column_ = column(12, card);
    column_->setContentsMargins(16, 14, 16, 14);
    setData(d);
}

void TotalToChargeCard::setData(const StatsProjectData& d) {
    if (built_ && d.cost == cost_) return;
    cost_ = d.cost;
    built_ = true;
    build();
}

QString TotalToChargeCard::totalText() const {
    return money(cost_.totalToCharge());
}
QString TotalToChargeCard::timeText() const {
    return money(cost_.usedMoney());
}

QString TotalToChargeCard::extrasLabel() const {
    if (!cost_.hasExtras()) return {};
    return QStringLiteral("Extras · ") + QString::number(cost_.extrasCount) +
           (cost_.extrasCount == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

QString TotalToChargeCard::extrasText() const {
    return cost_.hasExtras() ? money(cost_.extras) : QString();
}

QString TotalToChargeCard::quoteLeft() const {
    if (!cost_.hasQuote()) return {};
    return QStringLiteral("Time ") + money(cost_.usedMoney()) + QStringLiteral(" of ") +
           money(cost_.quotedMoney()) + QStringLiteral(" quoted · ") +
           QString::number(quotePercent(cost_.usedMoney(), cost_.quotedMoney())) + QLatin1Char('%');
}

QString TotalToChargeCard::quoteRight() const {
    if (!cost_.hasQuote()) return {};
    return cost_.isOver() ? money(cost_.over()) + QStringLiteral(" over")
                          : money(cost_.balance()) + QStringLiteral(" left");
}

double TotalToChargeCard::barFraction() const {
    const double q = cost_.quotedMoney();
    return q > 0 ? std::min(cost_.usedMoney() / q, 1.0) : 0.0;
}

void TotalToChargeCard::build() {
    clear(column_);
    auto* head = row(16);
    auto* left = column(3);
    left->addWidget(new Eyebrow(QStringLiteral("Total to charge"), this));
    auto* total = label(totalText(), 32, QFont::Bold, Theme::positive);
    total->setMinimumScale(0.7);
    total->setTabular(true);
    left->addWidget(total);
    head->addLayout(left, 1);
    head->addSpacing(8);
    auto* right = column(3);
    auto addLine = [&](const QString& name, const QString& value) {
        auto* l = row(14);
        l->addStretch(1);
        l->addWidget(label(name, 11.5, QFont::Normal, Theme::dim));
        auto* v = label(value, 12, QFont::DemiBold, Theme::text);
        v->setTabular(true);
        l->addWidget(v);
        right->addLayout(l);
    };
    addLine(QStringLiteral("Time"), timeText());
    if (cost_.hasExtras()) addLine(extrasLabel(), extrasText());
    head->addLayout(right);
    head->setAlignment(right, Qt::AlignBottom);
    column_->addLayout(head);

    if (!cost_.hasQuote()) return;
    const bool over = cost_.isOver();
    column_->addWidget(bar(
        barFraction(), [over] { return over ? Theme::negative() : Theme::positive(); }, 4, 0, this));
    auto* q = row(6);
    q->addWidget(label(quoteLeft(), 10.5, QFont::Normal, Theme::dim));
    q->addStretch(1);
    q->addWidget(label(quoteRight(), 10.5, QFont::Normal, Theme::dim));
    column_->addLayout(q);
}
