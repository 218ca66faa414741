#include "ui/stats/project_stat_row.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "model/billing_step.h"
#include "ui/kit/billing_pill.h"
#include "ui/kit/category_bar.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/pointer_cursor.h"
#include "ui/kit/pulse_dot.h"
#include "ui/kit/symbols.h"
#include "ui/project/project_parts.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>

using namespace ProjectParts;

ProjectStatRow::ProjectStatRow(const QString& rank, const ProjectStat& p, double longest,
                               std::optional<QString> subtitle, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), onOpen_(std::move(onOpen)) {
    setAttribute(Qt::WA_Hover);
    pointer(this);
    auto* line = row(8, this);
    line->setContentsMargins(4, 8, 4, 8);

    // The mark: one of the pulse, the rank and the check shows.
    auto* markBox = new QWidget(this);
    markBox->setFixedWidth(18);
    markBox_ = markBox;
    auto* mb = row(0, markBox);
    rankLabel_ = label(QString(), 11, QFont::Normal, Theme::dim, KitFont::Design::monospaced, markBox);
    rankLabel_->setAlignment(Qt::AlignCenter);
    mb->addWidget(rankLabel_);
    auto* check = new PaintArea(markBox);
    check->setFixedSize(14, 14);
    check->paint = [](QPainter& painter, const QRectF& r) {
        Symbols::draw(painter, r, QStringLiteral("checkmark"), 9, Theme::positive(), true);
    };
    check_ = check;
    mb->addWidget(check_, 0, Qt::AlignCenter);
    line->addWidget(markBox);

    // Name, subtitle, pill; the task bar under them.
    auto* mid = column(4);
    auto* top = row(6);
    name_ = label(QString(), 13, QFont::DemiBold, Theme::text, KitFont::Design::standard, this);
    name_->setElide(Qt::ElideRight);
    top->addWidget(name_, 0, Qt::AlignBottom);
    subtitleLabel_ = label(QString(), 11, QFont::Normal, Theme::dim, KitFont::Design::standard, this);
    top->addWidget(subtitleLabel_, 0, Qt::AlignBottom);
    top->addStretch(1);
    pillGap_ = new QWidget(this);
    pillGap_->setFixedWidth(6);
    top->addWidget(pillGap_);
    pill_ = new BillingPill(BillingStep::invoiced, ::label(BillingStep::invoiced), true, true, false, this);
    top->addWidget(pill_);
    mid->addLayout(top);
    bar_ = new CategoryBar({}, 0, 0, Theme::ThemeColor::raised, 4, this);
    mid->addWidget(bar_);
    line->addLayout(mid, 1);

    total_ = label(QString(), 12, QFont::DemiBold, Theme::text, KitFont::Design::monospaced, this);
    total_->setFixedWidth(66);
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(total_);
    post_ = label(QString(), 12, QFont::Medium, [this] { return postDistinct_ ? Theme::text() : Theme::dim(); },
                  KitFont::Design::monospaced, this);
    post_->setFixedWidth(66);
    post_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(post_);
    money_ = label(QString(), 12, QFont::Bold, [this] {
        if (p_.money > 0) return Theme::positive();
        return p_.isRetainer ? Theme::pause() : Theme::dim();
    }, KitFont::Design::standard, this);
    money_->setFixedWidth(70);
    money_->setMinimumScale(0.8);
    money_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(money_);

    setValues(rank, p, longest, std::move(subtitle));
}

void ProjectStatRow::setValues(const QString& rank, const ProjectStat& p, double longest,
                               std::optional<QString> subtitle) {
    const bool recolour = (p.money > 0) != (p_.money > 0) || p.isRetainer != p_.isRetainer;
    // Formatting money is costly: only when the amount or the money style changed.
    QString style = moneyStyle();
    const bool reprice = money_->text().isEmpty() || p.money != p_.money || p.isRetainer != p_.isRetainer ||
                         style != moneyStyle_;
    moneyStyle_ = std::move(style);
    p_ = p;
    rank_ = rank;
    subtitle_ = std::move(subtitle);
    longest_ = longest;
    if (toolTip() != QStringLiteral("Open ") + p.name) setToolTip(QStringLiteral("Open ") + p.name);

    // The pulse (with its glow layer) is made only for a row that is live once.
    if (p.isLive && !pulse_) {
        pulse_ = new PulseDot(Theme::pause(), true, 6, markBox_);
        static_cast<QBoxLayout*>(markBox_->layout())->insertWidget(0, pulse_, 0, Qt::AlignCenter);
    }
    if (pulse_) {
        pulse_->setVisible(p.isLive);
        pulse_->setActive(p.isLive);
    }
    rankLabel_->setVisible(!p.isLive && !p.completedAt);
    rankLabel_->setText(rank);
    check_->setVisible(!p.isLive && p.completedAt);

    name_->setText(p.name);
    subtitleLabel_->setVisible(subtitle_.has_value());
    if (subtitle_) subtitleLabel_->setText(*subtitle_);
    const bool pill = p.step && *p.step != BillingStep::completed;
    pillGap_->setVisible(pill);
    pill_->setVisible(pill);
    if (pill) {
        pill_->setStep(*p.step);
        pill_->setText(::label(*p.step));
    }
    const double full = std::max(p.seconds, p.total);
    bar_->setValues(p.allCats.empty() ? p.cats : p.allCats, full, longest > 0 ? full / longest : 0);

    total_->setText(full < 60 ? QStringLiteral("\u2013") : fmtHM(full));
    const bool distinct = full - p.seconds >= 60;
    if (distinct != postDistinct_) {
        postDistinct_ = distinct;
        post_->update();
    }
    post_->setText(p.seconds < 60 ? QStringLiteral("\u2013") : fmtHM(p.seconds));
    if (reprice) {
        if (p.money > 0) money_->setText(::money(p.money));
        else money_->setText(p.isRetainer ? QStringLiteral("Retainer") : QStringLiteral("\u2013"));
        money_->setTextFont(KitFont::font(p.money <= 0 && p.isRetainer ? 11.5 : 12, QFont::Bold));
    }
    if (recolour) money_->update();
}

void ProjectStatRow::click() {
    if (onOpen_) onOpen_();
}

QString ProjectStatRow::mark() const {
    if (p_.isLive) return QStringLiteral("live");
    if (p_.completedAt) return QStringLiteral("done");
    return rank_;
}
QString ProjectStatRow::totalText() const { return total_->text(); }
QString ProjectStatRow::postText() const { return post_->text(); }
QString ProjectStatRow::moneyText() const { return money_->text(); }
bool ProjectStatRow::hasPill() const { return !pill_->isHidden(); }

void ProjectStatRow::paintEvent(QPaintEvent*) {
    if (!hovering_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = Theme::chipHover();
    c.setAlphaF(c.alphaF() * 0.6);
    p.fillPath(KitPaint::continuousRect(rect(), 8), c);
}

void ProjectStatRow::enterEvent(QEnterEvent*) {
    hovering_ = true;
    update();
}

void ProjectStatRow::leaveEvent(QEvent*) {
    hovering_ = false;
    update();
}

void ProjectStatRow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) click();
}
