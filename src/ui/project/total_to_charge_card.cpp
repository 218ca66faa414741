/*
 * Shows a project's amount to invoice and keeps it current while the figures move. setData is the
 * way in: it drops an unchanged cost and otherwise compares the Shape the new cost needs with the
 * one on screen. When the rows stay the same, fill only writes the texts and moves the bar; when
 * extras or a quote appear or go away, build replaces all rows and ends in fill. Labels and the
 * bar of an absent row are null, and fill relies on that to skip them.
 */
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
    // column_ has to exist by now, because the first setData always builds into it.
    setData(d);
}

void TotalToChargeCard::setData(const StatsProjectData& d) {
    if (built_ && d.cost == cost_) return;
    cost_ = d.cost;
    // A live project's figures move every second: the rows stay, their texts change.
    if (built_ && shape() == shape_) {
        fill();
        return;
    }
    built_ = true;
    // build chooses its rows from shape_, so the new shape is stored before the call.
    shape_ = shape();
    build();
}

TotalToChargeCard::Shape TotalToChargeCard::shape() const {
    return {cost_.hasExtras(), cost_.hasQuote()};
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
    // The fill stops at the full track: 50 used of 200 quoted gives 0.25, and 300 of 200 gives 1.0
    // rather than 1.5. Without a positive quote there is nothing to divide by, and the result is
    // 0.
    return q > 0 ? std::min(cost_.usedMoney() / q, 1.0) : 0.0;
}

void TotalToChargeCard::build() {
    clear(column_);
    // The old widgets are already hidden and waiting for deletion. A pointer left over from a row
    // that is not made again would send fill to a dying widget.
    extrasName_ = extras_ = quoteLeft_ = quoteRight_ = nullptr;
    bar_ = nullptr;
    auto* head = row(16);
    auto* left = column(3);
    left->addWidget(new Eyebrow(QStringLiteral("Total to charge"), this));
    // Labels start empty and without a parent: they are adopted once their layout hangs on the
    // card, and fill gives them their texts at the end.
    total_ = label(QString(), 32, QFont::Bold, Theme::positive);
    total_->setMinimumScale(0.7);
    total_->setTabular(true);
    left->addWidget(total_);
    head->addLayout(left, 1);
    head->addSpacing(8);
    auto* right = column(3);
    // Adds one right-aligned line of name and value and returns the value label, the part that
    // fill rewrites.
    auto addLine = [&](KitLabel* name) {
        auto* l = row(14);
        l->addStretch(1);
        l->addWidget(name);
        auto* v = label(QString(), 12, QFont::DemiBold, Theme::text);
        v->setTabular(true);
        l->addWidget(v);
        right->addLayout(l);
        return v;
    };
    time_ = addLine(label(QStringLiteral("Time"), 11.5, QFont::Normal, Theme::dim));
    if (shape_.extras) {
        extrasName_ = label(QString(), 11.5, QFont::Normal, Theme::dim);
        extras_ = addLine(extrasName_);
    }
    head->addLayout(right);
    head->setAlignment(right, Qt::AlignBottom);
    column_->addLayout(head);

    if (shape_.quote) {
        bar_ = bar(
            barFraction(), [this] { return over_ ? Theme::negative() : Theme::positive(); }, 4, 0, this);
        column_->addWidget(bar_);
        auto* q = row(6);
        quoteLeft_ = label(QString(), 10.5, QFont::Normal, Theme::dim);
        q->addWidget(quoteLeft_);
        q->addStretch(1);
        quoteRight_ = label(QString(), 10.5, QFont::Normal, Theme::dim);
        q->addWidget(quoteRight_);
        column_->addLayout(q);
    }
    fill();
}

void TotalToChargeCard::fill() {
    total_->setText(totalText());
    time_->setText(timeText());
    if (extras_) {
        extrasName_->setText(extrasLabel());
        extras_->setText(extrasText());
    }
    if (!bar_) return;
    // The bar's colour is chosen from over_ at paint time. Since the fraction is capped at 1,
    // passing the quote may change the colour without moving the fill, and setBarFraction would
    // then skip the repaint, so it is requested here.
    if (cost_.isOver() != over_) {
        over_ = cost_.isOver();
        bar_->update();
    }
    setBarFraction(bar_, barFraction());
    quoteLeft_->setText(quoteLeft());
    quoteRight_->setText(quoteRight());
}
