/*
 * Builds the statistics page once and then rewrites its figures in place, so rows, hover and open
 * lists survive new data. Clicks change the model, apart from the two list toggles, which flip a
 * flag here; either way sync() follows, compares what is wanted with the stored shown_ and, if
 * something differs, hands the snapshot to present() and its update helpers. The first snapshot
 * makes the parts, so no helper may run before that. Lists are matched by key through reconcile()
 * and ordered by place(). A picture of the old period is taken before a period change and fades
 * out over the new figures.
 */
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
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/page_scroll.h"
#include "ui/kit/pointer_cursor.h"
#include "ui/kit/soft_reveal.h"
#include "ui/kit/symbols.h"
#include "ui/kit/view_sync.h"
#include "ui/project/phase_chips.h"
#include "ui/project/project_page.h"
#include "ui/project/project_parts.h"
#include "ui/stats/bar_chart.h"
#include "ui/stats/insights_view.h"
#include "ui/stats/project_stat_row.h"
#include "ui/stats/stats_parts.h"
#include "ui/stats/stats_texts.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

using namespace ProjectParts;

namespace {

// Handed to labels as a function as well as called directly, so a label given the function can ask
// for the colour again instead of keeping a copy.
QColor invoiceColor() { return color(BillingStep::invoiced); }

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// Durations in milliseconds, passed to the fade and to the two reveals.
constexpr int periodFadeMs = 200;
constexpr int waitingRevealMs = 200;
constexpr int moreRevealMs = 250;
// Shared by the row cut, the split between the two layouts and the "more" count, which have to
// agree: with 8 projects, 5 rows stay on top and the text reads "+ 3 more".
constexpr size_t collapsedRows = 5;

// Keeps one row per key, in the order of the keys: a row whose key is still there is kept,
// a new key gets a new row, and the rows whose key went are deleted.
template <typename Row, typename Key, typename RowKey, typename Make>
void reconcile(std::vector<Row*>& rows, const std::vector<Key>& keys, RowKey rowKey, Make make) {
    // A moved-from vector has no guaranteed content, hence the clear() that follows.
    std::vector<Row*> pool = std::move(rows);
    rows.clear();
    rows.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        // Claimed rows are nulled in the pool, so a key that occurs twice can't be given the same
        // widget twice; the second one takes another match or a new row. The search is linear for
        // each key, which suits short lists.
        const auto it = std::find_if(pool.begin(), pool.end(), [&](Row* r) { return r && rowKey(r) == keys[i]; });
        if (it != pool.end()) {
            rows.push_back(*it);
            *it = nullptr;
        } else {
            rows.push_back(make(i));
        }
    }
    // Claimed entries are null here and deleting null does nothing. The rest go at once, not
    // through deleteLater(), so this must not run inside a click handler of one of these rows. Row
    // clicks go to the model, and the sync that follows comes through the queue.
    for (Row* r : pool) delete r;
}

// Puts w at index of layout (taking it out of `other` first), moving it only when needed.
void place(QBoxLayout* layout, QBoxLayout* other, int index, QWidget* w) {
    // A widget that sits in `other` gives -1 here, so it never counts as being in place.
    if (layout->indexOf(w) == index) return;
    if (other) other->removeWidget(w);
    // Removed before it is inserted, as Qt doesn't move an item that is added a second time; the
    // old entry would stay in the layout.
    layout->removeWidget(w);
    layout->insertWidget(index, w);
    if (w->isHidden()) w->show();  // at once, not on the layout's next turn
}

// The picture of the period that was shown, fading out over the next one. Clicks go through.
class PeriodFade : public QWidget {
public:
    // Covers the whole of its parent and starts at once. The picture is a fixed copy, so figures
    // written underneath don't alter it, and the widget deletes itself when the opacity reaches 0.
    PeriodFade(const QPixmap& shot, QWidget* over) : QWidget(over), shot_(shot) {
        setObjectName(QStringLiteral("periodFade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(over->rect());
        t_ = new AnimatedValue(this, 1.0);
        // Names QWidget::update() in full to repaint this overlay for each new animation value.
        t_->onChange = [this] { QWidget::update(); };
        t_->onFinished = [this] { deleteLater(); };
        raise();
        show();
        t_->animateTo(0.0, periodFadeMs, KitEasing::easeInOut());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Keeps the opacity within 0 to 1 whatever value the easing gives.
        p.setOpacity(std::clamp(t_->value(), 0.0, 1.0));
        p.drawPixmap(QPointF(0, 0), shot_);
    }

private:
    QPixmap shot_;
    AnimatedValue* t_ = nullptr;
};

}  // namespace

// ---- rows ----

// One client of the top-clients card: the name, the money (or the time) and a bar of its
// money against the largest shown.
class StatsPage::ClientRow : public PaintArea {
public:
    ClientRow(std::function<void(qint64)> open, QWidget* parent) : PaintArea(parent) {
        pointer(this);
        // Reads c_.id at the time of the click, so the row opens the client it holds then, not the
        // one it was made for.
        onClick = [this, open = std::move(open)] { open(c_.id); };
        auto* r = column(3, this);
        auto* line = row(4);
        name_ = label(QString(), 12, QFont::Normal, Theme::text, KitFont::Design::standard, this);
        line->addWidget(name_, 1);
        // The colour is worked out from c_ on request: positive for a client with money, muted for
        // one that shows time instead.
        value_ = label(QString(), 12, QFont::Bold, [this] { return c_.money > 0 ? Theme::positive() : Theme::muted(); },
                       KitFont::Design::standard, this);
        line->addWidget(value_);
        r->addLayout(line);
        bar_ = new PaintArea(this);
        bar_->setFixedHeight(3);
        // Draws the full track first and the filled part over it. fraction_ is clamped, so a
        // negative sum gives no bar and one above the scale stops at the right edge.
        bar_->paint = [this](QPainter& p, const QRectF& rect) {
            p.fillPath(KitPaint::capsule(rect), Theme::raised());
            const double f = std::clamp(fraction_, 0.0, 1.0);
            if (f > 0) p.fillPath(KitPaint::capsule(QRectF(rect.left(), rect.top(), rect.width() * f, rect.height())),
                                  Theme::pause());
        };
        r->addWidget(bar_);
    }

    // The key by which reconcile() finds this row again.
    qint64 id() const { return c_.id; }

    // Writes one client into the row. scale must not be 0; updateTopClients() keeps it at 1 or
    // more. With a scale of 200 and money of 50 the bar fills a quarter of the track.
    void set(const ClientShare& c, double scale, const QString& style) {
        // Both flags compare with the old c_, so they have to be worked out before it is
        // overwritten below. Seconds count only without money, because only then is the time
        // displayed.
        const bool recolour = (c.money > 0) != (c_.money > 0);
        const bool reprice = c.money != c_.money || (c.money <= 0 && c.seconds != c_.seconds) || style != style_;
        style_ = style;
        c_ = c;
        setObjectName(QStringLiteral("client-") + QString::number(c.id));
        name_->setText(c.name);
        if (reprice) value_->setText(c.money > 0 ? money(c.money) : fmtHM(c.seconds));
        // A change of sign changes the colour even though the label doesn't know it, so the
        // repaint is asked for here, after c_ has the new money its colour function reads.
        if (recolour) value_->update();
        const double f = c.money / scale;
        if (f != fraction_) {
            fraction_ = f;
            bar_->update();
        }
    }

private:
    ClientShare c_{-2, {}, -1, 0};  // no client, so the first set writes everything
    // Kept only to notice a change of money format; money() isn't given it. Without the comparison
    // an unchanged sum would keep its old formatting.
    QString style_;
    double fraction_ = 0;
    KitLabel* name_ = nullptr;
    KitLabel* value_ = nullptr;
    PaintArea* bar_ = nullptr;
};

// One project of a waiting group: its name, what happened when, and its money.
class StatsPage::WaitingRow : public PaintArea {
public:
    WaitingRow(std::function<void(const QString&)> open, QWidget* parent) : PaintArea(parent) {
        pointer(this);
        // Takes the name from w_ at the click, so a reused row follows its latest data.
        onClick = [this, open = std::move(open)] { open(w_.name); };
        auto* line = row(8, this);
        line->setContentsMargins(0, 3, 0, 3);
        auto* texts = column(1);
        name_ = label(QString(), 12, QFont::DemiBold, Theme::text, KitFont::Design::standard, this);
        name_->setElide(Qt::ElideRight);
        texts->addWidget(name_);
        detail_ = label(QString(), 10, QFont::Normal, Theme::dim, KitFont::Design::standard, this);
        texts->addWidget(detail_);
        line->addLayout(texts, 1);
        amount_ = label(QString(), 12, QFont::DemiBold, [this] { return w_.money > 0 ? invoiceColor() : Theme::dim(); },
                        KitFont::Design::monospaced, this);
        line->addWidget(amount_);
    }

    // The name is the key of a waiting row, so a renamed project gets a new row.
    const QString& name() const { return w_.name; }

    // verb is the group's word for what happened, put before the age of w.since as seen from now.
    // The line is rebuilt on each call because the age moves on even when the project doesn't
    // change.
    void set(const WaitingProject& w, const QString& verb, double now, const QString& style) {
        const bool recolour = (w.money > 0) != (w_.money > 0);
        const bool reprice = w.money != w_.money || style != style_;
        style_ = style;
        w_ = w;
        setObjectName(QStringLiteral("waiting-") + w.name);
        const QString tip = QStringLiteral("Open ") + w.name;
        if (toolTip() != tip) setToolTip(tip);
        name_->setText(w.name);
        QString detail = verb + QLatin1Char(' ') + lastEditedText(w.since, now);
        if (w.client) detail += QStringLiteral(" \u00B7 ") + *w.client;
        detail_->setText(detail);
        // A project with no money gets a dash rather than a zero sum, in the dim colour chosen by
        // the same test in the amount's colour function.
        if (reprice) amount_->setText(w.money > 0 ? money(w.money) : QStringLiteral("\u2013"));
        if (recolour) amount_->update();
    }

private:
    // The money of -1 differs from a sum of 0 or more, so the first set() writes the amount even
    // for a project worth nothing.
    WaitingProject w_{{}, std::nullopt, -1, 0};
    QString style_;
    KitLabel* name_ = nullptr;
    KitLabel* detail_ = nullptr;
    KitLabel* amount_ = nullptr;
};

// A titled group of waiting projects with the sum of their money.
class StatsPage::WaitingGroup : public QWidget {
public:
    // Builds the heading and an empty box; the rows come with set(). verb and open are kept
    // because rows made later need them.
    WaitingGroup(const QString& title, QColor color, QString verb, std::function<void(const QString&)> open,
                 QWidget* parent)
        : QWidget(parent), verb_(std::move(verb)), open_(std::move(open)) {
        auto* col = column(5, this);
        auto* head = row(7);
        head->addWidget(dot(color, 6, this), 0, Qt::AlignVCenter);
        head->addWidget(new Eyebrow(title, this));
        head->addStretch(1);
        sum_ = label(QString(), 11, QFont::Bold, invoiceColor, KitFont::Design::monospaced, this);
        head->addWidget(sum_);
        col->addLayout(head);
        box_ = column(5);
        col->addLayout(box_);
    }

    // Sums the money and brings the rows in line with the list. An empty list deletes all rows and
    // leaves a sum of 0; hiding the group is up to the caller.
    void set(const std::vector<WaitingProject>& list, double now, const QString& style) {
        double sum = 0;
        std::vector<QString> names;
        names.reserve(list.size());
        for (const WaitingProject& w : list) {
            sum += w.money;
            names.push_back(w.name);
        }
        sum_->setText(money(sum));
        // From here rows_[i] stands for list[i]. A new row isn't in the layout yet, so the loop
        // both fills it and places it.
        reconcile(rows_, names, [](WaitingRow* r) { return r->name(); },
                  [this](size_t) { return new WaitingRow(open_, this); });
        for (size_t i = 0; i < list.size(); ++i) {
            rows_[i]->set(list[i], verb_, now, style);
            place(box_, nullptr, int(i), rows_[i]);
        }
    }

private:
    QString verb_;
    std::function<void(const QString&)> open_;
    KitLabel* sum_ = nullptr;
    QVBoxLayout* box_ = nullptr;
    std::vector<WaitingRow*> rows_;
};

// ---- the page ----

StatsPage::StatsPage(AppModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = column(0, this);

    ordinary_ = new QWidget(this);
    auto* col = column(14, ordinary_);
    auto* heading = row(0);
    heading->addWidget(pageTitle(QStringLiteral("Stats"), QStringLiteral("Your numbers"), ordinary_));
    heading->addStretch(1);
    modes_ = new SegmentedWell({QStringLiteral("Week"), QStringLiteral("Month")}, 1,
                               [this](int i) { pickMode(i == 0 ? StatsMode::week : StatsMode::month); }, ordinary_);
    heading->addWidget(modes_, 0, Qt::AlignVCenter);
    col->addLayout(heading);
    blank_ = new QWidget(ordinary_);
    col->addWidget(blank_, 1);
    body_ = new QWidget(ordinary_);
    body_->setAttribute(Qt::WA_TranslucentBackground);
    body_->hide();
    col->addWidget(body_, 1);
    stack->addWidget(ordinary_);

    project_ = new ProjectPage(model, this);
    project_->hide();
    stack->addWidget(project_);

    // One sync per turn of the event loop, and none while the window is hidden.
    if (model_) {
        new SyncQueue(model_.data(), this, [this] { sync(); });
        new InsightsView(model_, this);
    }
    // Run directly so the page has its state before the first queued sync. Without a model it
    // returns at once and the blank area stays.
    sync();
}

StatsPage::~StatsPage() = default;

void StatsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Asks again each time the page is shown, so the insights don't date from an earlier visit.
    if (model_) model_->refreshInsights(true);
}

// The single way from model to screen, cheap enough to call often because it returns early when
// nothing on display would change. The view choice and the mode switch are set before that check,
// so they follow the model even when the figures stay the same.
void StatsPage::sync() {
    if (!model_) return;
    // Needs both the chosen name and the project's data. With a name alone the ordinary page stays
    // in view.
    const bool projectShown = model_->statsProjectName() && model_->statsProject();
    ordinary_->setVisible(!projectShown);
    project_->setVisible(projectShown);
    modes_->setSelected(model_->statsMode() == StatsMode::week ? 0 : 1);
    const auto& stats = model_->stats();
    if (!stats) {
        body_->hide();
        blank_->show();
        // Forgets what was shown, so the next snapshot is presented even if it equals the last
        // one.
        shown_.reset();
        return;
    }
    // Everything the parts depend on goes into this record. A new input to present() has to be
    // added here and to the comparison below, or a change of it alone would not reach the screen.
    Shown now{*stats,       model_->statsMode(), model_->statsOffset(), model_->statsChartMoney(),
              waitingOpen_, allProjects_,         moneyStyle(),          model_->now()};
    // The waiting rows' "how long ago" moves on by the day, not by the second.
    if (shown_ && now.snapshot == shown_->snapshot && now.mode == shown_->mode && now.offset == shown_->offset &&
        now.money == shown_->money && now.waitingOpen == shown_->waitingOpen &&
        now.allProjects == shown_->allProjects && now.moneyStyle == shown_->moneyStyle &&
        std::abs(now.now - shown_->now) < 60)
        return;
    // Stored before present(), because the update helpers read the money style from shown_ and the
    // snapshot is passed on by reference from it.
    shown_ = std::move(now);
    // nav_ doubles as the sign that the parts exist, so they are built once, with the first
    // snapshot.
    if (!nav_) buildParts();
    blank_->hide();
    body_->show();
    present(shown_->snapshot);
}

// Accepts null for a part not built yet. isVisibleTo() asks about the widgets up to this page, so
// the answer doesn't depend on the page or its window being on screen.
bool StatsPage::shows(const QWidget* part) const { return part && body_->isVisibleTo(this) && part->isVisibleTo(this); }

// The list's rows are written before it opens, and it closes before they stop being kept.
void StatsPage::toggleWaiting() {
    waitingOpen_ = !waitingOpen_;
    if (chevron_) chevron_->update();
    if (!waitingOpen_ && waitingReveal_) waitingReveal_->setShown(false, waitingRevealMs);
    sync();
    if (waitingOpen_ && waitingReveal_) waitingReveal_->setShown(true, waitingRevealMs);
}

// The rows past the fifth are made before they show, and deleted by a later sync once hidden.
void StatsPage::toggleAllProjects() {
    allProjects_ = !allProjects_;
    // Keeps updateProjects() from setting the reveal itself during the sync below. It would do so
    // with a duration of 0, and the list would jump instead of sliding.
    toggling_ = true;
    if (!allProjects_ && moreReveal_) moreReveal_->setShown(false, moreRevealMs);
    sync();
    // Asked after the sync, when rows_ holds the full list. With five projects or fewer there is
    // nothing to open.
    if (allProjects_ && moreReveal_) moreReveal_->setShown(rows_.size() > collapsedRows, moreRevealMs);
    toggling_ = false;
}

// Must be called before the new figures are written, as it grabs the body as it looks now. Does
// nothing when animations are off or the body isn't on screen.
void StatsPage::fadePeriod() {
    if (!Animations::enabled() || !body_->isVisible()) return;
    // Quick steps would otherwise stack several pictures. The old one also has to go before the
    // grab, or it would be part of the new picture.
    delete fade_;
    fade_ = new PeriodFade(body_->grab(), body_);
}

void StatsPage::stepBack() {
    if (!model_) return;
    fadePeriod();
    // Offsets count back from 0, the current period: from 0 this goes to -1, which also enables
    // the way forward. There is no lower limit here.
    model_->setStats(model_->statsMode(), model_->statsOffset() - 1);
}

void StatsPage::stepForward() {
    // Checked here as well as on the button, so no caller can step past the current period.
    if (!model_ || !nextEnabled()) return;
    fadePeriod();
    model_->setStats(model_->statsMode(), model_->statsOffset() + 1);
}

void StatsPage::goToNow() {
    if (!model_) return;
    fadePeriod();
    model_->setStats(model_->statsMode(), 0);
}

void StatsPage::pickMode(StatsMode mode) {
    if (!model_) return;
    fadePeriod();
    // Starts at the current period, because an offset belongs to its mode: -3 in weeks is another
    // stretch of time than -3 in months.
    model_->setStats(mode, 0);
}

// True only for past periods, so an offset of -1 allows one more step and 0 allows none.
bool StatsPage::nextEnabled() const { return model_ && model_->statsOffset() < 0; }

void StatsPage::openProject(const QString& name) {
    if (model_) model_->openStatsProject(name);
}

// This getter and the two below give null for a part that is hidden or not built yet, so callers
// have to check.
SegmentedWell* StatsPage::chartSwitch() const { return shows(chartKind_) ? chartKind_ : nullptr; }
BarChart* StatsPage::chart() const { return shows(chart_) ? chart_ : nullptr; }
QWidget* StatsPage::periodRow() const { return shows(nav_) ? nav_ : nullptr; }

QWidget* StatsPage::findPart(const QString& name) const {
    if (!body_->isVisibleTo(this)) return nullptr;
    // Goes through all widgets of that name, since a hidden one may come before a visible one. The
    // names are the object names set while building and updating.
    for (QWidget* w : body_->findChildren<QWidget*>(name))
        if (w->isVisibleTo(this)) return w;
    return nullptr;
}

std::vector<ProjectStatRow*> StatsPage::projectRows() const {
    std::vector<ProjectStatRow*> out;
    for (ProjectStatRow* r : rows_)
        if (shows(r)) out.push_back(r);
    return out;
}

// ---- building the parts once ----

void StatsPage::buildParts() {
    auto* col = column(14, body_);
    nav_ = buildNav();
    col->addWidget(nav_);

    content_ = new QWidget;
    content_->setAttribute(Qt::WA_TranslucentBackground);
    auto* cards = column(12, content_);
    cards->setContentsMargins(4, 4, 4, 14);

    // Key figures.
    auto* kpis = row(10);
    hours_ = new KpiCard(QStringLiteral("Hours"), false, content_);
    earned_ = new KpiCard(QStringLiteral("Earned"), true, content_);
    kpis->addWidget(hours_, 1);
    kpis->addWidget(earned_, 1);
    cards->addLayout(kpis);

    // Small cards: two on the left half, one on the right.
    auto* small = row(10);
    // The left pair is nested so that it takes one half as a whole and lines up with the key
    // figure above. At a width of 410 each half gets 200, and the two cards on the left get 95
    // each with their gap of 10.
    auto* left = row(10);
    inPost_ = new SmallCard(QStringLiteral("In post"), content_);
    projectCount_ = new SmallCard(QStringLiteral("Projects"), content_);
    left->addWidget(inPost_, 1);
    left->addWidget(projectCount_, 1);
    small->addLayout(left, 1);
    filming_ = new SmallCard(QStringLiteral("Filming"), content_);
    small->addWidget(filming_, 1);
    cards->addLayout(small);

    cards->addWidget(buildWaiting());
    cards->addWidget(buildChart());
    pair_ = new QWidget(content_);
    auto* pair = row(10, pair_);
    pair->addWidget(buildTopClients(), 1, Qt::AlignTop);
    pair->addWidget(buildTimeSplit(), 1, Qt::AlignTop);
    cards->addWidget(pair_);
    cards->addWidget(buildProjects());
    cards->addStretch(1);

    scroll_ = new PageScroll(content_, std::nullopt, body_);
    auto* scrollRow = row(0);
    // The -4 at the sides cancels the content's own margin of 4. The cards stay in line with the
    // period row, while the scroll area has 4 pixels beside them.
    scrollRow->setContentsMargins(-4, 0, -4, 0);
    scrollRow->addWidget(scroll_);
    col->addLayout(scrollRow, 1);
}

QWidget* StatsPage::buildNav() {
    auto* w = new QWidget(body_);
    w->setObjectName(QStringLiteral("periodRow"));
    auto* line = row(8, w);
    // Previous has no disabled state, unlike Next, which updateNav() switches with the offset.
    line->addWidget(new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Previous"), 30, 14, false, false,
                                   std::nullopt, [this] { stepBack(); }, w));
    auto* names = column(1);
    title_ = label(QString(), 17, QFont::Bold, Theme::text, KitFont::Design::standard, w);
    title_->setAlignment(Qt::AlignCenter);
    subtitle_ = label(QString(), 11, QFont::Normal, Theme::dim, KitFont::Design::standard, w);
    subtitle_->setAlignment(Qt::AlignCenter);
    names->addWidget(title_);
    names->addWidget(subtitle_);
    line->addLayout(names, 1);
    now_ = new HeaderButton(QStringLiteral("Now"), false, [this] { goToNow(); }, w);
    now_->setObjectName(QStringLiteral("nowButton"));
    line->addWidget(now_);
    next_ = new IconButton(QStringLiteral("chevron.right"), QStringLiteral("Next"), 30, 14, false, false, std::nullopt,
                           [this] { stepForward(); }, w);
    next_->setObjectName(QStringLiteral("nextButton"));
    line->addWidget(next_);
    return w;
}

QWidget* StatsPage::buildWaiting() {
    waitingBlock_ = new QWidget(content_);
    waitingBlock_->setObjectName(QStringLiteral("waitingBlock"));
    auto* col = column(8, waitingBlock_);

    waitingCard_ = new PaintArea(waitingBlock_);
    waitingCard_->setObjectName(QStringLiteral("waitingCard"));
    pointer(waitingCard_);
    waitingCard_->onClick = [this] { toggleWaiting(); };
    waitingCard_->paint = [](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a pixel so the 1 pixel line stays inside: at a width of 200 the path
        // runs from 0.5 to 199.5 and the stroke covers 0 to 200.
        const QPainterPath path = KitPaint::continuousRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 12);
        p.fillPath(path, withAlpha(invoiceColor(), 0.10));
        p.setPen(QPen(withAlpha(invoiceColor(), 0.32), 1));
        p.drawPath(path);
    };
    auto* inner = column(3, waitingCard_);
    inner->setContentsMargins(12, 10, 12, 10);
    auto* head = row(6);
    waitingLabel_ = new KitLabel(QString(), KitFont::tracked(9.5, QFont::DemiBold, KitFont::Design::monospaced, 1),
                                 invoiceColor, waitingCard_);
    head->addWidget(waitingLabel_);
    head->addStretch(1);
    auto* chev = new PaintArea(waitingCard_);
    chev->setObjectName(QStringLiteral("waitingChevron"));
    chev->setFixedSize(12, 12);
    // Picks the arrow from waitingOpen_ at paint time, so a change of the flag needs an update()
    // of this widget.
    chev->paint = [this](QPainter& p, const QRectF& r) {
        Symbols::draw(p, r, waitingOpen_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 9,
                      withAlpha(invoiceColor(), 0.8), true);
    };
    chevron_ = chev;
    head->addWidget(chevron_);
    inner->addLayout(head);
    waitingAmount_ = label(QString(), 18, QFont::Bold, invoiceColor, KitFont::Design::monospaced, waitingCard_);
    waitingAmount_->setMinimumScale(0.6);
    inner->addWidget(waitingAmount_);
    // The colour depends on overdue_, which updateWaiting() keeps and follows with a repaint.
    waitingDetail_ = label(QString(), 10, QFont::Normal, [this] { return overdue_ ? Theme::negative() : Theme::dim(); },
                           KitFont::Design::standard, waitingCard_);
    waitingDetail_->setMinimumScale(0.8);
    inner->addWidget(waitingDetail_);
    col->addWidget(waitingCard_);

    QVBoxLayout* list = nullptr;
    // Made without a parent, then handed to the reveal below, which shows and hides the card as a
    // whole.
    auto* card = paddedCard(12, 12, 12, 10, &list, nullptr);
    card->setObjectName(QStringLiteral("waitingList"));
    const auto open = [this](const QString& name) { openProject(name); };
    invoiced_ = new WaitingGroup(QStringLiteral("Invoiced, waiting for payment"), invoiceColor(), QStringLiteral("sent"),
                                 open, card);
    finished_ = new WaitingGroup(QStringLiteral("Completed, not invoiced yet"), Theme::positive(),
                                 QStringLiteral("finished"), open, card);
    list->addWidget(invoiced_);
    list->addWidget(finished_);
    waitingReveal_ = new SoftReveal(card, waitingOpen_, waitingBlock_);
    col->addWidget(waitingReveal_);
    return waitingBlock_;
}

QWidget* StatsPage::buildChart() {
    QVBoxLayout* col = nullptr;
    auto* c = paddedCard(14, 14, 12, 10, &col, content_);
    c->setObjectName(QStringLiteral("chartCard"));
    auto* head = row(0);
    chartTitle_ = new Eyebrow(QString(), c);
    head->addWidget(chartTitle_);
    head->addStretch(1);
    chartKind_ = new SegmentedWell({QStringLiteral("Hours"), QStringLiteral("Earned")}, 0,
                                   [this](int i) {
                                       // Only tells the model. The bars and the switch itself are
                                       // set by present() in the sync that follows.
                                       if (model_) model_->setStatsChartMoney(i == 1);
                                   },
                                   c);
    chartKind_->setScale(0.85);
    head->addWidget(chartKind_, 0, Qt::AlignRight | Qt::AlignVCenter);
    col->addLayout(head);
    chart_ = new BarChart({}, false, 90, c);
    col->addWidget(chart_);
    return c;
}

QWidget* StatsPage::buildTopClients() {
    QVBoxLayout* col = nullptr;
    topClients_ = paddedCard(14, 14, 12, 7, &col, pair_);
    topClients_->setObjectName(QStringLiteral("topClients"));
    col->addWidget(new Eyebrow(QStringLiteral("Top clients"), topClients_));
    noClients_ = label(QStringLiteral("No time yet"), 11, QFont::Normal, Theme::dim, KitFont::Design::standard,
                       topClients_);
    col->addWidget(noClients_);
    clientBox_ = column(7);
    col->addLayout(clientBox_);
    col->addStretch(1);
    return topClients_;
}

QWidget* StatsPage::buildTimeSplit() {
    QVBoxLayout* col = nullptr;
    timeSplit_ = paddedCard(14, 14, 12, 7, &col, pair_);
    timeSplit_->setObjectName(QStringLiteral("timeSplit"));
    col->addWidget(new Eyebrow(QStringLiteral("Where the time went"), timeSplit_));
    auto* line = row(10);
    donut_ = new DonutChart({}, 52, timeSplit_);
    line->addWidget(donut_);
    auto* legend = column(2);
    // One item per slot of legend_, made up front; updateTimeSplit() hides those it has no share
    // for. The swatch captures i by value and looks up its category while painting, so it can
    // change without a new widget.
    for (size_t i = 0; i < legend_.size(); ++i) {
        auto* item = new QWidget(timeSplit_);
        auto* r = row(4, item);
        auto* swatch = new PaintArea(item);
        swatch->setFixedSize(6, 6);
        swatch->paint = [this, i](QPainter& p, const QRectF& rect) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(color(legendCats_[i]));
            p.drawEllipse(rect);
        };
        r->addWidget(swatch, 0, Qt::AlignVCenter);
        legendText_[i] = label(QString(), 10, QFont::Normal, Theme::muted, KitFont::Design::standard, item);
        r->addWidget(legendText_[i]);
        r->addStretch(1);
        legend_[i] = item;
        legend->addWidget(item);
    }
    line->addLayout(legend, 1);
    col->addLayout(line);
    phases_ = new PhaseChips(PhaseTotals{}, timeSplit_);
    col->addWidget(phases_);
    col->addStretch(1);
    return timeSplit_;
}

QWidget* StatsPage::buildProjects() {
    QVBoxLayout* col = nullptr;
    projectList_ = paddedCard(14, 12, 12, 2, &col, content_);
    projectList_->setObjectName(QStringLiteral("projectList"));
    auto* head = row(8);
    projectsTitle_ = new Eyebrow(QString(), projectList_);
    head->addWidget(projectsTitle_);
    head->addStretch(1);
    head->addWidget(columnHead(QStringLiteral("Total"), 66, projectList_));
    head->addWidget(columnHead(QStringLiteral("In post"), 66, projectList_));
    head->addWidget(columnHead(QStringLiteral("Earned"), 70, projectList_));
    col->addLayout(head);
    nothing_ = label(QStringLiteral("Nothing tracked in this period."), 12, QFont::Normal, Theme::dim,
                     KitFont::Design::standard, projectList_);
    col->addWidget(nothing_);
    // Two layouts hold one list: the first five rows here, the rest inside the reveal, so only the
    // rest slides. updateProjects() moves rows between them when the ranking changes.
    topRows_ = column(2);
    col->addLayout(topRows_);
    auto* more = new QWidget;
    moreRows_ = column(2, more);
    moreReveal_ = new SoftReveal(more, allProjects_, projectList_);
    moreReveal_->setObjectName(QStringLiteral("moreRows"));
    col->addWidget(moreReveal_);

    showMore_ = new PaintArea(projectList_);
    showMore_->setObjectName(QStringLiteral("showMore"));
    pointer(showMore_);
    showMore_->onClick = [this] { toggleAllProjects(); };
    auto* l = row(0, showMore_);
    l->setContentsMargins(0, 6, 0, 4);
    showMoreText_ = label(QString(), 11, QFont::DemiBold, Theme::pause, KitFont::Design::standard, showMore_);
    showMoreText_->setObjectName(QStringLiteral("showMoreText"));
    showMoreText_->setAlignment(Qt::AlignCenter);
    l->addWidget(showMoreText_);
    col->addWidget(showMore_);
    return projectList_;
}

// ---- updating them in place ----

void StatsPage::present(const StatsSnapshot& s) {
    updateNav(s);
    hours_->set(StatsTexts::hoursValue(s), changeText(s.allSeconds, s.prevAllSeconds),
                QStringLiteral("vs ") + s.prevLabel + QStringLiteral(" \u00B7 ") + fmtHM(s.prevAllSeconds));
    earned_->set(money(s.money), changeText(s.money, s.prevMoney),
                 QStringLiteral("vs ") + s.prevLabel + QStringLiteral(" \u00B7 ") + money(s.prevMoney));
    inPost_->set(StatsTexts::inPostValue(s), StatsTexts::inPostSub(s));
    projectCount_->set(QString::number(s.projects.size()), StatsTexts::projectsSub(s));
    filming_->set(StatsTexts::filmingValue(s), StatsTexts::filmingSub(s));

    updateWaiting(s);

    const bool week = model_->statsMode() == StatsMode::week;
    chartTitle_->setText(week ? QStringLiteral("Per day") : QStringLiteral("Per week"));
    chartKind_->setSelected(model_->statsChartMoney() ? 1 : 0);
    chart_->setBars(s.chart, model_->statsChartMoney());

    // The clients and the time split belong to the current period only. For a past one they keep
    // their old content unseen, and are rewritten when the current period returns.
    pair_->setVisible(s.isCurrent);
    if (s.isCurrent) {
        updateTopClients(s);
        updateTimeSplit(s);
    }
    updateProjects(s);
}

void StatsPage::updateNav(const StatsSnapshot& s) {
    title_->setText(s.title);
    subtitle_->setText(s.subtitle);
    now_->setVisible(model_->statsOffset() < 0);
    const bool next = nextEnabled();
    next_->setEnabled(next);
    // The effect's presence records whether the button is faded, so repeated syncs neither stack
    // nor recreate it. The widget owns its effect, and setting null deletes it.
    if (next && next_->graphicsEffect()) {
        next_->setGraphicsEffect(nullptr);
    } else if (!next && !next_->graphicsEffect()) {
        auto* faded = new QGraphicsOpacityEffect(next_);
        faded->setOpacity(0.35);
        next_->setGraphicsEffect(faded);
    }
}

void StatsPage::updateWaiting(const StatsSnapshot& s) {
    // Either kind of open money is enough for the block to appear. With neither, the rest is left
    // as it was, hidden.
    const bool any = s.waitingCount > 0 || !s.notInvoiced.empty();
    waitingBlock_->setVisible(any);
    if (!any) return;
    const QString tip = waitingOpen_ ? QStringLiteral("Hide the list") : QStringLiteral("Show which projects this is");
    if (waitingCard_->toolTip() != tip) waitingCard_->setToolTip(tip);
    waitingLabel_->setText(StatsTexts::waitingLabel(s));
    // The arrow needs at least one listed project; a count without any entry shows the card alone.
    chevron_->setVisible(s.waitingList.size() + s.notInvoiced.size() >= 1);
    waitingAmount_->setText(money(StatsTexts::waitingAmount(s)));
    // Repaints only when the limit is crossed: 30 days is still dim, 31 is overdue, and 32 after
    // 31 changes nothing. The flag is set before the update because the colour function reads it.
    if ((s.waitingOldestDays >= 31) != overdue_) {
        overdue_ = s.waitingOldestDays >= 31;
        waitingDetail_->update();
    }
    waitingDetail_->setText(StatsTexts::waitingDetail(s));
    // The list's rows are made and kept up to date only while it is open.
    if (!waitingOpen_) return;
    const double now = model_->now();
    invoiced_->setVisible(!s.waitingList.empty());
    // Called even for an empty list, so that a hidden group drops its rows and its sum.
    invoiced_->set(s.waitingList, now, shown_->moneyStyle);
    finished_->setVisible(!s.notInvoiced.empty());
    finished_->set(s.notInvoiced, now, shown_->moneyStyle);
}

void StatsPage::updateTopClients(const StatsSnapshot& s) {
    // At most the first four clients, in the order of the snapshot, which isn't sorted here.
    const size_t n = std::min<size_t>(4, s.clients.size());
    double scale = 0;
    std::vector<qint64> ids;
    for (size_t i = 0; i < n; ++i) {
        scale = std::max(scale, s.clients[i].money);
        ids.push_back(s.clients[i].id);
    }
    // Avoids a division by 0 when no client has money. Sums of 400 and 100 give bars of 1 and
    // 0.25; sums of 0 give a scale of 1 and empty bars.
    if (scale <= 1) scale = 1;
    noClients_->setVisible(s.clients.empty());
    const auto open = [this](qint64 id) {
        // The row keeps this function and calls it on a later click, so the model is checked again
        // then.
        if (!model_) return;
        // The client is chosen before the section changes, so the switch doesn't happen with the
        // earlier choice still set.
        model_->setClientSel(id);
        model_->setSection(AppSection::clients);
    };
    reconcile(clientRows_, ids, [](ClientRow* r) { return r->id(); },
              [&](size_t) { return new ClientRow(open, topClients_); });
    for (size_t i = 0; i < n; ++i) {
        clientRows_[i]->set(s.clients[i], scale, shown_->moneyStyle);
        place(clientBox_, nullptr, int(i), clientRows_[i]);
    }
}

void StatsPage::updateTimeSplit(const StatsSnapshot& s) {
    donut_->setCats(s.cats);
    const auto legend = StatsTexts::timeSplit(s).legend;
    for (size_t i = 0; i < legend_.size(); ++i) {
        const bool shown = i < legend.size();
        legend_[i]->setVisible(shown);
        if (!shown) continue;
        const auto& [cat, share] = legend[i];
        // The category is stored before the repaint, since the swatch reads it from legendCats_
        // when it paints.
        if (cat != legendCats_[i]) {
            legendCats_[i] = cat;
            legend_[i]->update();
        }
        legendText_[i]->setText(shortLabel(cat) + QLatin1Char(' ') + QString::number(share) + QLatin1Char('%'));
    }
    phases_->setVisible(!s.phases.isEmpty());
    phases_->setTotals(s.phases);
}

void StatsPage::updateProjects(const StatsSnapshot& s) {
    projectsTitle_->setText(s.isCurrent ? QStringLiteral("Top projects") : QStringLiteral("Projects in ") + s.title);
    // The longest value is taken over all projects and over both their times, including rows cut
    // off below, so the bars keep their scale when the list opens. Times of 3600 and 7200 in one
    // project count as 7200.
    double longest = 0;
    std::vector<QString> names;
    names.reserve(s.projects.size());
    for (const ProjectStat& p : s.projects) {
        longest = std::max({longest, p.seconds, p.total});
        names.push_back(p.name);
    }
    if (s.projects.empty()) longest = 1;
    nothing_->setVisible(s.projects.empty());
    // Rows past the fifth exist only while the list shows them all (or while it closes).
    if (!allProjects_ && moreReveal_->isHidden() && names.size() > collapsedRows) names.resize(collapsedRows);
    reconcile(rows_, names, [](ProjectStatRow* r) { return r->project().name; }, [this](size_t) {
        auto* r = new ProjectStatRow(QString(), ProjectStat{}, 1, std::nullopt, {}, projectList_);
        // Asks the row for its project at the click, so a reused row opens what it shows at that
        // moment.
        r->setOpen([this, r] { openProject(r->project().name); });
        return r;
    });
    // Runs over rows_, which may be shorter than the snapshot's list but never longer. The names
    // were taken from it in order, so the same index fits both.
    for (size_t i = 0; i < rows_.size(); ++i) {
        const ProjectStat& p = s.projects[i];
        rows_[i]->setValues(QString::number(i + 1), p, longest, p.client);
        // The other layout is passed along so that a row crossing the fifth place leaves its old
        // one: rank 6 rising to 5 goes from moreRows_ to topRows_.
        if (i < collapsedRows) place(topRows_, moreRows_, int(i), rows_[i]);
        else place(moreRows_, topRows_, int(i - collapsedRows), rows_[i]);
    }
    const bool many = s.projects.size() > collapsedRows;
    // Follows changes of data without sliding. If an open list falls from 7 projects to 4, the
    // reveal closes at once; allProjects_ stays set, so it opens again when there are 7.
    if (!toggling_ && moreReveal_->shown() != (allProjects_ && many)) moreReveal_->setShown(allProjects_ && many, 0);
    showMore_->setVisible(many);
    if (many)
        showMoreText_->setText(allProjects_ ? QStringLiteral("Show less")
                                            : QStringLiteral("+ ") + QString::number(s.projects.size() - collapsedRows) +
                                                  QStringLiteral(" more"));
}
