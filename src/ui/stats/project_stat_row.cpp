/*
 * Shows one project as a clickable row: a mark, the name with a task bar under it, two times and
 * the money. The constructor makes the outer layout once and build() fills it from the stored
 * values. setData() then takes one of two paths: it updates the existing widgets when the same
 * parts are needed, or empties the layout and calls build() again when parts come or go. The
 * pointers to optional parts are null while the part is absent, and the update path relies on
 * that.
 */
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

#include <tuple>

using namespace ProjectParts;

ProjectStatRow::ProjectStatRow(const QString& rank, const ProjectStat& p, double longest,
                               std::optional<QString> subtitle, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), p_(p), longest_(longest), rank_(rank), subtitle_(subtitle), onOpen_(std::move(onOpen)) {
    setAttribute(Qt::WA_Hover);
    setToolTip(QStringLiteral("Open ") + p.name);
    pointer(this);
    auto* line = row(8, this);
    line->setContentsMargins(4, 8, 4, 8);
    // Has to come last: build() reads the stored values and adds to the layout made just above.
    build();
}

void ProjectStatRow::setData(const QString& rank, const ProjectStat& p, double longest,
                             std::optional<QString> subtitle) {
    // Unchanged data leaves the widgets untouched, so regular refreshes cost only this comparison.
    if (rank == rank_ && p == p_ && longest == longest_ && subtitle == subtitle_) return;
    // The parts that come and go: the mark, the subtitle, the pill and the kind of money text.
    auto shape = [](const ProjectStat& q, const std::optional<QString>& sub) {
        return std::tuple(q.isLive, q.completedAt.has_value(), sub.has_value(), q.step, q.money > 0, q.isRetainer);
    };
    // Compared before the members are overwritten, as it needs both the old and the new values. A
    // billing step counts as shape because the pill is made only in build().
    const bool same = shape(p, subtitle) == shape(p_, subtitle_);
    p_ = p;
    rank_ = rank;
    longest_ = longest;
    subtitle_ = std::move(subtitle);
    if (!same) {
        clear(static_cast<QBoxLayout*>(layout()));
        // build() sets these three only when their part is wanted, so a pointer left from before
        // would point at a removed widget. The other pointers are assigned on every build.
        rankLabel_ = nullptr;
        subtitleLabel_ = nullptr;
        pill_ = nullptr;
        build();
        return;
    }
    setToolTip(QStringLiteral("Open ") + p_.name);
    if (rankLabel_) rankLabel_->setText(rank_);
    name_->setText(p_.name);
    // The label exists only when there was a subtitle at the last build, and the shape is the
    // same, so the optional holds a value here.
    if (subtitleLabel_) subtitleLabel_->setText(*subtitle_);
    // The larger of the two times is taken, so the total never reads less than the time in the
    // next column. With 3600 and 7200 seconds it is 7200, and against a longest of 14400 the bar
    // takes a share of 0.5. A longest of zero gives 0 instead of a division by zero.
    const double full = std::max(p_.seconds, p_.total);
    bar_->setValues(p_.allCats.empty() ? p_.cats : p_.allCats, full, longest_ > 0 ? full / longest_ : 0);
    total_->setText(full < 60 ? QStringLiteral("\u2013") : fmtHM(full));
    post_->setText(p_.seconds < 60 ? QStringLiteral("\u2013") : fmtHM(p_.seconds));
    // The second time stands out only if it differs from the total by at least a minute: 7200
    // against 7170 stays dim.
    post_->setColor(full - p_.seconds >= 60 ? Theme::text : Theme::dim);
    // Only a positive amount can change here. The dash and the word "Retainer" are fixed texts,
    // and moving between the three kinds changes the shape.
    if (p_.money > 0) money_->setText(::money(p_.money));
}

void ProjectStatRow::build() {
    const ProjectStat& p = p_;
    const QString& rank = rank_;
    const double longest = longest_;
    const std::optional<QString>& subtitle = subtitle_;
    auto* line = static_cast<QBoxLayout*>(layout());

    // The mark.
    auto* markBox = new QWidget(this);
    // The fixed width keeps the names of all rows in line, whichever mark is shown.
    markBox->setFixedWidth(18);
    auto* mb = row(0, markBox);
    // A live project shows the pulsing dot even if it has a completion date; mark() tests in the
    // same order and has to be kept in step.
    if (p.isLive) {
        mb->addWidget(new PulseDot(Theme::pause(), true, 6, markBox), 0, Qt::AlignCenter);
    } else if (!p.completedAt) {
        rankLabel_ = label(rank, 11, QFont::Normal, Theme::dim, KitFont::Design::monospaced, markBox);
        rankLabel_->setAlignment(Qt::AlignCenter);
        mb->addWidget(rankLabel_);
    } else {
        auto* check = new PaintArea(markBox);
        check->setFixedSize(14, 14);
        // The theme's colour is read inside the function, so the tick follows the theme at each
        // paint.
        check->paint = [](QPainter& painter, const QRectF& r) {
            Symbols::draw(painter, r, QStringLiteral("checkmark"), 9, Theme::positive(), true);
        };
        mb->addWidget(check, 0, Qt::AlignCenter);
    }
    line->addWidget(markBox);

    // Name, subtitle, pill; the task bar under them.
    auto* mid = column(4);
    auto* top = row(6);
    name_ = label(p.name, 13, QFont::DemiBold, Theme::text);
    name_->setElide(Qt::ElideRight);
    top->addWidget(name_, 0, Qt::AlignBottom);
    if (subtitle) {
        subtitleLabel_ = label(*subtitle, 11, QFont::Normal, Theme::dim);
        top->addWidget(subtitleLabel_, 0, Qt::AlignBottom);
    }
    // Pushes the pill to the right end of the name's line.
    top->addStretch(1);
    // A completed step gets no pill, nor does a project without a step; the optional is tested
    // before it is read.
    if (p.step && *p.step != BillingStep::completed) {
        top->addSpacing(6);
        pill_ = new BillingPill(*p.step, ::label(*p.step), true, true, false, this);
        top->addWidget(pill_);
    }
    mid->addLayout(top);
    // The same calculation as in setData(), as are the dashes for times under a minute below. A
    // change to one has to be made in both, or a row would look different after an update than
    // after a rebuild.
    const double full = std::max(p.seconds, p.total);
    bar_ = new CategoryBar(p.allCats.empty() ? p.cats : p.allCats, full, longest > 0 ? full / longest : 0,
                           Theme::ThemeColor::raised, 4, this);
    mid->addWidget(bar_);
    line->addLayout(mid, 1);

    total_ = label(full < 60 ? QStringLiteral("\u2013") : fmtHM(full), 12, QFont::DemiBold, Theme::text,
                   KitFont::Design::monospaced, this);
    // Fixed widths here and for the next two columns make the figures line up from row to row.
    total_->setFixedWidth(66);
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(total_);
    const bool distinct = full - p.seconds >= 60;
    post_ = label(p.seconds < 60 ? QStringLiteral("\u2013") : fmtHM(p.seconds), 12, QFont::Medium,
                  distinct ? Theme::text : Theme::dim, KitFont::Design::monospaced, this);
    post_->setFixedWidth(66);
    post_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(post_);
    // Money comes first, so a retainer project with a positive amount shows the amount and not the
    // word.
    if (p.money > 0) money_ = label(::money(p.money), 12, QFont::Bold, Theme::positive);
    else if (!p.isRetainer) money_ = label(QStringLiteral("\u2013"), 12, QFont::Bold, Theme::dim);
    else money_ = label(QStringLiteral("Retainer"), 11.5, QFont::Bold, Theme::pause);
    money_->setParent(this);
    money_->setFixedWidth(70);
    // Lets a long amount shrink to 80% within its fixed width.
    money_->setMinimumScale(0.8);
    money_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(money_);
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
bool ProjectStatRow::hasPill() const { return pill_ != nullptr; }

void ProjectStatRow::paintEvent(QPaintEvent*) {
    // The row paints only its hover background, beneath its child widgets; otherwise the parent
    // shows through.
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
    // Qt sends the release to the widget that was pressed, even outside it, so the position is
    // checked: dragging off the row before letting go opens nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) click();
}
