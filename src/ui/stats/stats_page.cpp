#include "ui/stats/stats_page.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "model/billing_step.h"
#include "ui/kit/animations.h"
#include "ui/kit/card_background.h"
#include "ui/kit/donut_chart.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/header_button.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/page_scroll.h"
#include "ui/kit/pointer_cursor.h"
#include "ui/kit/soft_reveal.h"
#include "ui/kit/symbols.h"
#include "ui/project/phase_chips.h"
#include "ui/project/project_page.h"
#include "ui/project/project_parts.h"
#include "ui/stats/bar_chart.h"
#include "ui/stats/project_stat_row.h"
#include "ui/stats/stats_parts.h"
#include "ui/stats/stats_texts.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

using namespace ProjectParts;

namespace {

QColor invoiceColor() { return color(BillingStep::invoiced); }

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

}  // namespace

StatsPage::StatsPage(AppModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = column(0, this);

    ordinary_ = new QWidget(this);
    auto* col = column(14, ordinary_);
    auto* heading = row(0);
    heading->addWidget(pageTitle(QStringLiteral("Stats"), QStringLiteral("Your numbers"), ordinary_));
    heading->addStretch(1);
    modes_ = new SegmentedWell({QStringLiteral("Week"), QStringLiteral("Month")}, 1,
                               [this](int i) {
                                   if (model_) model_->setStats(i == 0 ? StatsMode::week : StatsMode::month, 0);
                               },
                               ordinary_);
    heading->addWidget(modes_, 0, Qt::AlignVCenter);
    col->addLayout(heading);
    body_ = column(14);
    col->addLayout(body_, 1);
    stack->addWidget(ordinary_);

    project_ = new ProjectPage(model, this);
    project_->hide();
    stack->addWidget(project_);

    if (model_) connect(model_, &AppModel::changed, this, &StatsPage::scheduleSync);
    sync();
}

void StatsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (model_) model_->refreshInsights(true);
}

void StatsPage::scheduleSync() {
    if (syncQueued_) return;
    syncQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        syncQueued_ = false;
        sync();
    });
}

void StatsPage::sync() {
    if (!model_) return;
    const bool projectShown = model_->statsProjectName() && model_->statsProject();
    ordinary_->setVisible(!projectShown);
    project_->setVisible(projectShown);
    modes_->setSelected(model_->statsMode() == StatsMode::week ? 0 : 1);
    const auto& stats = model_->stats();
    if (!stats) {
        if (shown_ || !nav_) {
            clear(body_);
            nav_ = nullptr;
            scroll_ = nullptr;
            chart_ = nullptr;
            chartKind_ = nullptr;
            body_->addStretch(1);
            shown_.reset();
        }
        return;
    }
    Shown now{*stats,       model_->statsMode(), model_->statsOffset(), model_->statsChartMoney(),
              waitingOpen_, allProjects_,         moneyStyle()};
    if (shown_ && *shown_ == now) return;
    shown_ = now;
    build(*stats);
}

void StatsPage::toggleWaiting() {
    waitingOpen_ = !waitingOpen_;
    sync();
}

void StatsPage::toggleAllProjects() {
    allProjects_ = !allProjects_;
    sync();
}

void StatsPage::stepBack() {
    if (model_) model_->setStats(model_->statsMode(), model_->statsOffset() - 1);
}

void StatsPage::stepForward() {
    if (model_ && nextEnabled()) model_->setStats(model_->statsMode(), model_->statsOffset() + 1);
}

void StatsPage::goToNow() {
    if (model_) model_->setStats(model_->statsMode(), 0);
}

bool StatsPage::nextEnabled() const { return model_ && model_->statsOffset() < 0; }

QWidget* StatsPage::findPart(const QString& name) const {
    // Only the parts of the current build: replaced ones are deleted on the next turn.
    for (QWidget* part : {nav_, content_})
        if (part)
            if (auto* w = part->objectName() == name ? part : part->findChild<QWidget*>(name)) return w;
    return nullptr;
}

std::vector<ProjectStatRow*> StatsPage::projectRows() const {
    std::vector<ProjectStatRow*> out;
    if (!content_) return out;
    for (ProjectStatRow* r : content_->findChildren<ProjectStatRow*>()) out.push_back(r);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->mapTo(a->window(), QPoint()).y() <
                                                                     b->mapTo(b->window(), QPoint()).y(); });
    return out;
}

void StatsPage::build(const StatsSnapshot& s) {
    // Keep the scroll position across rebuilds of the same page.
    const int scrolled = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    clear(body_);
    chart_ = nullptr;
    chartKind_ = nullptr;
    nav_ = periodNav(s);
    body_->addWidget(nav_);

    content_ = new QWidget;
    content_->setAttribute(Qt::WA_TranslucentBackground);
    cards_ = column(12, content_);
    cards_->setContentsMargins(4, 4, 4, 14);

    // Key figures.
    auto* kpis = row(10);
    kpis->addWidget(kpiCard(QStringLiteral("Hours"), StatsTexts::hoursValue(s), changeText(s.allSeconds, s.prevAllSeconds),
                            QStringLiteral("vs ") + s.prevLabel + QStringLiteral(" \u00B7 ") + fmtHM(s.prevAllSeconds),
                            false, content_),
                    1);
    kpis->addWidget(kpiCard(QStringLiteral("Earned"), money(s.money), changeText(s.money, s.prevMoney),
                            QStringLiteral("vs ") + s.prevLabel + QStringLiteral(" \u00B7 ") + money(s.prevMoney), true,
                            content_),
                    1);
    cards_->addLayout(kpis);

    // Small cards: two on the left half, one on the right.
    auto* small = row(10);
    auto* left = row(10);
    left->addWidget(smallCard(QStringLiteral("In post"), StatsTexts::inPostValue(s), StatsTexts::inPostSub(s), content_), 1);
    left->addWidget(smallCard(QStringLiteral("Projects"), QString::number(s.projects.size()), StatsTexts::projectsSub(s),
                              content_),
                    1);
    small->addLayout(left, 1);
    small->addWidget(smallCard(QStringLiteral("Filming"), StatsTexts::filmingValue(s), StatsTexts::filmingSub(s), content_), 1);
    cards_->addLayout(small);

    if (s.waitingCount > 0 || !s.notInvoiced.empty()) cards_->addWidget(waitingBlock(s));
    cards_->addWidget(chartCard(s));
    if (s.isCurrent) {
        auto* pair = row(10);
        pair->addWidget(topClients(s), 1, Qt::AlignTop);
        pair->addWidget(timeSplit(s), 1, Qt::AlignTop);
        cards_->addLayout(pair);
    }
    cards_->addWidget(projectList(s));
    cards_->addStretch(1);

    scroll_ = new PageScroll(content_, std::nullopt, this);
    auto* scrollRow = row(0);
    scrollRow->setContentsMargins(-4, 0, -4, 0);
    scrollRow->addWidget(scroll_);
    body_->addLayout(scrollRow, 1);
    scroll_->verticalScrollBar()->setValue(scrolled);
}

QWidget* StatsPage::periodNav(const StatsSnapshot& s) {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("periodRow"));
    auto* line = row(8, w);
    line->addWidget(new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Previous"), 30, 14, false, false,
                                   std::nullopt, [this] { stepBack(); }, w));
    auto* names = column(1);
    auto* title = label(s.title, 17, QFont::Bold, Theme::text, KitFont::Design::standard, w);
    title->setAlignment(Qt::AlignCenter);
    auto* sub = label(s.subtitle, 11, QFont::Normal, Theme::dim, KitFont::Design::standard, w);
    sub->setAlignment(Qt::AlignCenter);
    names->addWidget(title);
    names->addWidget(sub);
    line->addLayout(names, 1);
    if (model_ && model_->statsOffset() < 0) {
        auto* now = new HeaderButton(QStringLiteral("Now"), false, [this] { goToNow(); }, w);
        now->setObjectName(QStringLiteral("nowButton"));
        line->addWidget(now);
    }
    auto* next = new IconButton(QStringLiteral("chevron.right"), QStringLiteral("Next"), 30, 14, false, false,
                                std::nullopt, [this] { stepForward(); }, w);
    next->setEnabled(nextEnabled());
    if (!nextEnabled()) {
        auto* fade = new QGraphicsOpacityEffect(next);
        fade->setOpacity(0.35);
        next->setGraphicsEffect(fade);
    }
    nextButton_ = next;
    line->addWidget(next);
    return w;
}

QWidget* StatsPage::chartCard(const StatsSnapshot& s) {
    QVBoxLayout* col = nullptr;
    auto* c = paddedCard(14, 14, 12, 10, &col, content_);
    c->setObjectName(QStringLiteral("chartCard"));
    auto* head = row(0);
    const bool week = model_->statsMode() == StatsMode::week;
    head->addWidget(new Eyebrow(week ? QStringLiteral("Per day") : QStringLiteral("Per week"), c));
    head->addStretch(1);
    chartKind_ = new SegmentedWell({QStringLiteral("Hours"), QStringLiteral("Earned")}, model_->statsChartMoney() ? 1 : 0,
                                   [this](int i) {
                                       if (model_) model_->setStatsChartMoney(i == 1);
                                   },
                                   c);
    head->addWidget(chartKind_);
    col->addLayout(head);
    chart_ = new BarChart(s.chart, model_->statsChartMoney(), 90, c);
    col->addWidget(chart_);
    return c;
}

QWidget* StatsPage::topClients(const StatsSnapshot& s) {
    QVBoxLayout* col = nullptr;
    auto* c = paddedCard(14, 14, 12, 7, &col, content_);
    c->setObjectName(QStringLiteral("topClients"));
    col->addWidget(new Eyebrow(QStringLiteral("Top clients"), c));
    if (s.clients.empty()) col->addWidget(label(QStringLiteral("No time yet"), 11, QFont::Normal, Theme::dim,
                                                KitFont::Design::standard, c));
    const size_t n = std::min<size_t>(4, s.clients.size());
    double scale = 0;
    for (size_t i = 0; i < n; ++i) scale = std::max(scale, s.clients[i].money);
    if (scale <= 1) scale = 1;
    for (size_t i = 0; i < n; ++i) {
        const ClientShare cs = s.clients[i];
        auto* area = new PaintArea(c);
        area->setObjectName(QStringLiteral("client-") + QString::number(cs.id));
        pointer(area);
        area->onClick = [this, id = cs.id] {
            if (!model_) return;
            model_->setClientSel(id);
            model_->setSection(AppSection::clients);
        };
        auto* r = column(3, area);
        auto* line = row(4);
        auto* name = label(cs.name, 12, QFont::Normal, Theme::text, KitFont::Design::standard, area);
        line->addWidget(name, 1);
        const bool earns = cs.money > 0;
        line->addWidget(label(earns ? money(cs.money) : fmtHM(cs.seconds), 12, QFont::Bold,
                              earns ? Theme::positive : Theme::muted, KitFont::Design::standard, area));
        r->addLayout(line);
        r->addWidget(bar(cs.money / scale, Theme::pause, 3, 0, area));
        col->addWidget(area);
    }
    col->addStretch(1);
    return c;
}

QWidget* StatsPage::timeSplit(const StatsSnapshot& s) {
    QVBoxLayout* col = nullptr;
    auto* c = paddedCard(14, 14, 12, 7, &col, content_);
    c->setObjectName(QStringLiteral("timeSplit"));
    col->addWidget(new Eyebrow(QStringLiteral("Where the time went"), c));
    auto* line = row(10);
    line->addWidget(new DonutChart(s.cats, 52, c));
    auto* legend = column(2);
    for (const auto& [cat, share] : StatsTexts::timeSplit(s).legend) {
        auto* item = row(4);
        item->addWidget(dot(color(cat), 6, c), 0, Qt::AlignVCenter);
        item->addWidget(label(shortLabel(cat) + QLatin1Char(' ') + QString::number(share) + QLatin1Char('%'), 10,
                              QFont::Normal, Theme::muted, KitFont::Design::standard, c));
        item->addStretch(1);
        legend->addLayout(item);
    }
    line->addLayout(legend, 1);
    col->addLayout(line);
    if (!s.phases.isEmpty()) col->addWidget(new PhaseChips(s.phases, c));
    col->addStretch(1);
    return c;
}

QWidget* StatsPage::waitingBlock(const StatsSnapshot& s) {
    auto* block = new QWidget(content_);
    block->setObjectName(QStringLiteral("waitingBlock"));
    auto* col = column(8, block);
    const size_t rows = s.waitingList.size() + s.notInvoiced.size();

    auto* summary = new PaintArea(block);
    summary->setObjectName(QStringLiteral("waitingCard"));
    pointer(summary);
    summary->setToolTip(waitingOpen_ ? QStringLiteral("Hide the list") : QStringLiteral("Show which projects this is"));
    summary->onClick = [this] { toggleWaiting(); };
    summary->paint = [](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath path = KitPaint::continuousRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 12);
        p.fillPath(path, withAlpha(invoiceColor(), 0.10));
        p.setPen(QPen(withAlpha(invoiceColor(), 0.32), 1));
        p.drawPath(path);
    };
    auto* inner = column(3, summary);
    inner->setContentsMargins(12, 10, 12, 10);
    auto* head = row(6);
    head->addWidget(new KitLabel(StatsTexts::waitingLabel(s),
                                 KitFont::tracked(9.5, QFont::DemiBold, KitFont::Design::monospaced, 1), invoiceColor,
                                 summary));
    head->addStretch(1);
    if (rows >= 1) {
        auto* chev = new PaintArea(summary);
        chev->setFixedSize(12, 12);
        const bool open = waitingOpen_;
        chev->paint = [open](QPainter& p, const QRectF& r) {
            Symbols::draw(p, r, open ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 9,
                          withAlpha(invoiceColor(), 0.8), true);
        };
        head->addWidget(chev);
    }
    inner->addLayout(head);
    auto* amount = label(money(StatsTexts::waitingAmount(s)), 18, QFont::Bold, invoiceColor,
                         KitFont::Design::monospaced, summary);
    amount->setMinimumScale(0.6);
    inner->addWidget(amount);
    auto* detail = label(StatsTexts::waitingDetail(s), 10, QFont::Normal,
                         s.waitingOldestDays >= 31 ? Theme::negative : Theme::dim, KitFont::Design::standard, summary);
    detail->setMinimumScale(0.8);
    inner->addWidget(detail);
    col->addWidget(summary);

    if (waitingOpen_) {
        QVBoxLayout* list = nullptr;
        auto* c = paddedCard(12, 12, 12, 10, &list, block);
        c->setObjectName(QStringLiteral("waitingList"));
        if (!s.waitingList.empty())
            list->addWidget(waitingGroup(QStringLiteral("Invoiced, waiting for payment"), s.waitingList, invoiceColor(),
                                         QStringLiteral("sent")));
        if (!s.notInvoiced.empty())
            list->addWidget(waitingGroup(QStringLiteral("Completed, not invoiced yet"), s.notInvoiced,
                                         Theme::positive(), QStringLiteral("finished")));
        col->addWidget(c);
    }
    return block;
}

QWidget* StatsPage::waitingGroup(const QString& title, const std::vector<WaitingProject>& list, QColor color,
                                 const QString& verb) {
    auto* g = new QWidget;
    auto* col = column(5, g);
    auto* head = row(7);
    head->addWidget(dot(color, 6, g), 0, Qt::AlignVCenter);
    head->addWidget(new Eyebrow(title, g));
    head->addStretch(1);
    double sum = 0;
    for (const WaitingProject& w : list) sum += w.money;
    head->addWidget(label(money(sum), 11, QFont::Bold, invoiceColor, KitFont::Design::monospaced, g));
    col->addLayout(head);
    for (const WaitingProject& w : list) {
        auto* area = new PaintArea(g);
        area->setObjectName(QStringLiteral("waiting-") + w.name);
        area->setToolTip(QStringLiteral("Open ") + w.name);
        pointer(area);
        area->onClick = [this, name = w.name] {
            if (model_) model_->openStatsProject(name);
        };
        auto* line = row(8, area);
        line->setContentsMargins(0, 3, 0, 3);
        auto* texts = column(1);
        auto* name = label(w.name, 12, QFont::DemiBold, Theme::text, KitFont::Design::standard, area);
        name->setElide(Qt::ElideRight);
        texts->addWidget(name);
        QString detail = verb + QLatin1Char(' ') + lastEditedText(w.since, model_ ? model_->now() : w.since);
        if (w.client) detail += QStringLiteral(" \u00B7 ") + *w.client;
        texts->addWidget(label(detail, 10, QFont::Normal, Theme::dim, KitFont::Design::standard, area));
        line->addLayout(texts, 1);
        if (w.money > 0) line->addWidget(label(money(w.money), 12, QFont::DemiBold, invoiceColor, KitFont::Design::monospaced, area));
        else line->addWidget(label(QStringLiteral("\u2013"), 12, QFont::DemiBold, Theme::dim, KitFont::Design::monospaced, area));
        col->addWidget(area);
    }
    return g;
}

QWidget* StatsPage::projectList(const StatsSnapshot& s) {
    QVBoxLayout* col = nullptr;
    auto* c = paddedCard(14, 12, 12, 2, &col, content_);
    c->setObjectName(QStringLiteral("projectList"));
    auto* head = row(8);
    head->addWidget(new Eyebrow(s.isCurrent ? QStringLiteral("Top projects") : QStringLiteral("Projects in ") + s.title, c));
    head->addStretch(1);
    head->addWidget(columnHead(QStringLiteral("Total"), 66, c));
    head->addWidget(columnHead(QStringLiteral("In post"), 66, c));
    head->addWidget(columnHead(QStringLiteral("Earned"), 70, c));
    col->addLayout(head);
    const size_t shown = allProjects_ ? s.projects.size() : std::min<size_t>(5, s.projects.size());
    double longest = 0;
    for (const ProjectStat& p : s.projects) longest = std::max({longest, p.seconds, p.total});
    if (s.projects.empty()) longest = 1;
    if (shown == 0)
        col->addWidget(label(QStringLiteral("Nothing tracked in this period."), 12, QFont::Normal, Theme::dim,
                             KitFont::Design::standard, c));
    for (size_t i = 0; i < shown; ++i) {
        const ProjectStat& p = s.projects[i];
        col->addWidget(new ProjectStatRow(QString::number(i + 1), p, longest, p.client,
                                          [this, name = p.name] {
                                              if (model_) model_->openStatsProject(name);
                                          },
                                          c));
    }
    if (s.projects.size() >= 6) {
        auto* more = new PaintArea(c);
        more->setObjectName(QStringLiteral("showMore"));
        pointer(more);
        more->onClick = [this] { toggleAllProjects(); };
        auto* l = row(0, more);
        l->setContentsMargins(0, 6, 0, 4);
        auto* t = label(allProjects_ ? QStringLiteral("Show less")
                                     : QStringLiteral("+ ") + QString::number(s.projects.size() - 5) + QStringLiteral(" more"),
                        11, QFont::DemiBold, Theme::pause, KitFont::Design::standard, more);
        t->setObjectName(QStringLiteral("showMoreText"));
        t->setAlignment(Qt::AlignCenter);
        l->addWidget(t);
        col->addWidget(more);
    }
    return c;
}
