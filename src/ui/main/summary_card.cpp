/*
 * Turns the model's figures for the current period into a fixed-height card of totals, earnings
 * and task bars. The constructor builds the widgets once, with two empty task columns, and ends
 * with a first sync(), which also goes to the queue as its callback. sync() reads the model afresh
 * each time, hides or shows the optional lines, and hands the sorted tasks to bar rows that it
 * reuses, adds or deletes. The rows paint themselves from the values they are given and share one
 * time width and one scale, so their bars can be compared across both columns. The text getters
 * read the widgets back, not the model.
 */
#include "ui/main/summary_card.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/hover_card.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/main/main_widgets.h"
#include "ui/kit/view_sync.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

// Walks the fixed category list, not the map, so that equal times start out in task order and the
// stable sort below can keep it. Looking up with find() leaves a missing category out without
// adding it.
std::vector<std::pair<Category, double>> summaryTasks(const CatSeconds& grand) {
    std::vector<std::pair<Category, double>> tasks;
    for (Category c : Categories::allCases) {
        const auto it = grand.find(c);
        if (it != grand.end() && it->second >= 1) tasks.emplace_back(c, it->second);
    }
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return tasks;
}

// Up to four tasks stay in one column; from five on they are split, with the odd one going first:
// 4 gives 4 and 0, 5 gives 3 and 2, 7 gives 4 and 3.
int firstColumnCount(int n) { return n < 5 ? n : (n + 1) / 2; }

QString headingWord(Period period) {
    switch (period) {
    case Period::session: return QStringLiteral("this session");
    case Period::today: return QStringLiteral("today");
    case Period::week: return QStringLiteral("this week");
    case Period::month: return QStringLiteral("this month");
    case Period::all: return QStringLiteral("all time");
    }
    return {};
}

QString tooltipWord(Period period) {
    return period == Period::all ? QStringLiteral("in total") : headingWord(period);
}

// ---------------------------------------------------------------------------------------

TaskBarRow::TaskBarRow(Category cat, double secs, double fraction, QWidget* parent)
    : QWidget(parent), cat_(cat), secs_(secs), fraction_(fraction) {
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TaskBarRow::setValues(Category cat, double secs, double fraction) {
    // Rows get their values again on every sync, so unchanged ones return here and cost no
    // repaint.
    if (cat_ == cat && secs_ == secs && fraction_ == fraction) return;
    cat_ = cat;
    secs_ = secs;
    fraction_ = fraction;
    update();
}

void TaskBarRow::setTimeWidth(double width) {
    // The minimum is applied before the comparison: with 50 set, a request for 42 becomes 50 and
    // causes no repaint.
    width = std::max(minTimeWidth, width);
    if (width == timeWidth_) return;
    timeWidth_ = width;
    update();
}

namespace {
// Measuring, painting and font loading all take the font from here; if the measured and painted
// fonts differed, times could outgrow their column.
QFont timeFont() { return KitFont::font(11, QFont::DemiBold, KitFont::Design::monospaced); }
}  // namespace

double TaskBarRow::timeWidthFor(double secs) {
    // Rounded up to a whole number so that the column is never a fraction narrower than its text.
    return std::max(minTimeWidth, std::ceil(KitFont::tabularWidth(timeFont(), fmtHM(secs))));
}

double TaskBarRow::fillWidth(double fraction, double w) {
    // At least 4 wide, so a tiny share still shows, and full from a fraction of 1 up. For w = 200,
    // 0.5 gives 100, 0.01 gives 4 (not 2) and 1 gives 200. The result can exceed a w below 4, so
    // the caller has to cap it.
    return std::max(4.0, fraction < 1 ? fraction * w : w);
}

QSize TaskBarRow::sizeHint() const { return {200, 16}; }

void TaskBarRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    double x = 0;
    p.setPen(Qt::NoPen);
    p.setBrush(color(cat_));
    p.drawEllipse(QRectF(x, (h - 7) / 2, 7, 7));
    x += 7 + 7;
    p.setFont(KitFont::font(11));
    p.setPen(Theme::muted());
    p.drawText(QRectF(x, 0, 44, h), Qt::AlignLeft | Qt::AlignVCenter, shortLabel(cat_));
    x += 44 + 7;
    const double timeW = timeWidth_;
    // The bar takes what the fixed parts leave. Dot, label and their gaps use 65, so a row 200
    // wide with a time column of 50 has 200 - 65 - 7 - 50 = 78 for it. In a row too narrow for all
    // of them the width stops at 0 and no fill is drawn.
    const double barW = std::max(0.0, width() - x - 7 - timeW);
    const QRectF track(x, (h - 5) / 2, barW, 5);
    p.fillPath(KitPaint::capsule(track), Theme::chip());
    if (barW > 0) {
        QRectF fill = track;
        // Capped at the track, because fillWidth() returns at least 4 even for a narrower bar.
        fill.setWidth(std::min(barW, fillWidth(fraction_, barW)));
        p.fillPath(KitPaint::capsule(fill), color(cat_));
    }
    p.setFont(timeFont());
    p.setPen(Theme::text());
    KitFont::drawTabular(p, QRectF(width() - timeW, 0, timeW, h), Qt::AlignRight | Qt::AlignVCenter,
                         fmtHM(secs_));
}

// ---------------------------------------------------------------------------------------


SummaryCard::SummaryCard(AppModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    // The sum of the parts below: margins 12 + 12, head 22, spacing 8 and main area 76. Changing
    // one of them means changing this too.
    setFixedHeight(130);
    auto* outer = vbox(this, 0);
    auto* inner = new QWidget;
    auto* col = vbox(inner, 8, {16, 12, 16, 12});
    outer->addWidget(card(inner, 14, false, false));

    auto* head = new QWidget;
    head->setFixedHeight(22);
    auto* headRow = hbox(head, 6);
    heading_ = new Eyebrow(QString());
    headRow->addWidget(heading_);
    preChip_ = new TaskChip(QStringLiteral("doc.text.fill"), Category::preprod);
    headRow->addWidget(preChip_);
    headRow->addStretch(1);
    // The button callbacks hold the model through a QPointer, which turns null when the model is
    // destroyed; a later click then does nothing.
    QPointer<AppModel> m(model);
    search_ = new IconButton(QStringLiteral("magnifyingglass"), QStringLiteral("Search projects"), 22, 10,
                             true, false, std::nullopt, [m] {
                                 if (!m) return;
                                 m->setShowSearch(!m->showSearch());
                                 // Closing the search also clears its text; the page keeps the
                                 // field open and the list filtered while any text is left.
                                 if (!m->showSearch()) m->setSearch(QString());
                             });
    headRow->addWidget(search_);
    sort_ = new IconButton(QStringLiteral("arrow.up.arrow.down"), QString(), 22, 10, true, false,
                           std::nullopt, [m] {
                               if (m) popUpMenu(m->sortMenu());
                           });
    headRow->addWidget(sort_);
    col->addWidget(head);

    auto* main = new QWidget;
    main->setFixedHeight(76);
    auto* mainRow = hbox(main, 16);
    auto* money = new QWidget;
    money->setFixedWidth(128);
    auto* moneyCol = vbox(money, 2);
    total_ = label({}, 24, QFont::Bold, Theme::text);
    total_->setMinimumScale(0.7);
    moneyCol->addWidget(total_);
    moneyRow_ = new QWidget;
    auto* mr = hbox(moneyRow_, 4);
    money_ = label({}, 16, QFont::Bold, Theme::positive);
    money_->setMinimumScale(0.7);
    mr->addWidget(money_);
    mr->addWidget(label(QStringLiteral("earned"), 11, QFont::Normal, Theme::muted), 0, Qt::AlignBottom);
    mr->addStretch(1);
    moneyCol->addWidget(moneyRow_);
    withoutRate_ = label({}, 10, QFont::Normal, Theme::dim);
    withoutRate_->setToolTip(QStringLiteral("Counted as €0 until you add a rate in Project details"));
    moneyCol->addWidget(withoutRate_);
    addRate_ = label(QStringLiteral("Add a rate to see earnings"), 10, QFont::Normal, Theme::dim);
    moneyCol->addWidget(addRate_);
    moneyCol->addStretch(1);
    mainRow->addWidget(money);

    auto* divider = new FillBox(0, Theme::line);
    divider->setFixedWidth(1);
    mainRow->addWidget(divider);

    taskArea_ = new QWidget;
    auto* tasks = hbox(taskArea_, 16);
    noTasks_ = label(QStringLiteral("Open a project in Resolve to start."), 11, QFont::Normal, Theme::dim);
    tasks->addWidget(noTasks_);
    for (int i = 0; i < 2; ++i) {
        auto* c = new QWidget;
        auto* l = vbox(c, 4);
        // Rows are inserted above this stretch, which keeps them together at the top of the
        // column.
        l->addStretch(1);
        tasks->addWidget(c, 1, Qt::AlignTop);
        columnWidgets_.push_back(c);
        columnLayouts_.push_back(l);
    }
    // Has to come before the first sync(), which indexes both lists directly.
    rows_.resize(2);
    mainRow->addWidget(taskArea_, 1);
    col->addWidget(main);

    queue_ = new SyncQueue(model, this, [this] { sync(); });
    sync();
}

void SummaryCard::sync() {
    if (!model_) return;
    AppModel& m = *model_;
    const auto& rows = m.rows();
    QString heading = headingWord(m.period());
    // An empty list leaves the period word alone; otherwise the count follows, as in "today · 1
    // project" or "today · 3 projects".
    if (!rows.empty())
        heading += QStringLiteral(" · ") + QString::number(rows.size()) +
                   (rows.size() == 1 ? QStringLiteral(" project") : QStringLiteral(" projects"));
    heading_->setText(heading);

    const std::optional<QString> pre = m.grandPhases().preText();
    showIf(preChip_, pre.has_value());
    if (pre) preChip_->setText(*pre);

    // Stays lit while a search text is set, even if the field's own flag is off.
    search_->setActive(m.showSearch() || !m.search().isEmpty());
    showIf(sort_, m.period() != Period::session);
    search_->setHelp(QStringLiteral("Search projects"));
    sort_->setHelp(QStringLiteral("Sort & group: ") + label(m.sortKey()));

    double total = 0;
    for (const auto& [c, v] : m.grand()) total += v;
    const bool some = total >= 1;
    total_->setText(some ? fmtHM(total) : QStringLiteral("Nothing yet"));
    total_->setColor(some ? std::function<QColor()>(Theme::text) : std::function<QColor()>(Theme::muted));
    const bool earned = m.earnedPeriod() > 0;
    showIf(moneyRow_, earned);
    if (earned) {
        money_->setText(money(m.earnedPeriod()));
        setTip(moneyRow_, QStringLiteral("What ") + tooltipWord(m.period()) +
                              QStringLiteral("'s time is worth at each project's rates – all projects, all phases."));
    }
    const int without = m.withoutRate();
    // The two hints exclude each other: this one needs earnings, the add-rate line needs tracked
    // time and no earnings. With nothing earned and three projects lacking a rate, only the
    // add-rate line shows.
    showIf(withoutRate_, earned && without >= 1);
    if (without >= 1)
        withoutRate_->setText(QString::number(without) + QStringLiteral(" project") +
                              (without == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" without a rate"));
    showIf(addRate_, !earned && some);

    const auto tasks = summaryTasks(m.grand());
    // Ends up as the longest task time, so that task's bar is full: 7200 s and 3600 s give
    // fractions 1 and 0.5. Starting at 1 keeps the divisor above zero.
    double scale = 1;
    for (const auto& t : tasks) scale = std::max(scale, t.second);
    // Long totals (thousands of hours) keep clear of the bars: every row's time column is as
    // wide as the widest time.
    double timeWidth = 0;
    for (const auto& t : tasks) timeWidth = std::max(timeWidth, TaskBarRow::timeWidthFor(t.second));
    showIf(noTasks_, tasks.empty());
    const int n = static_cast<int>(tasks.size());
    const int first = firstColumnCount(n);
    for (int c = 0; c < 2; ++c) {
        // Column 0 takes tasks [0, first) and column 1 takes [first, n); with five tasks these are
        // 0 to 2 and 3 to 4.
        const int from = c == 0 ? 0 : first;
        const int to = c == 0 ? first : n;
        auto& list = rows_[c];
        const size_t want = static_cast<size_t>(std::max(0, to - from));
        while (list.size() > want) {
            // Deleting the widget also takes it out of its layout; the pointer must leave the list
            // in the same step, or the next sync would use a dead row.
            delete list.back();
            list.pop_back();
        }
        for (int i = from; i < to; ++i) {
            const auto& [cat, secs] = tasks[static_cast<size_t>(i)];
            const size_t k = static_cast<size_t>(i - from);
            if (k < list.size()) {
                // A row belongs to a position, not to a category: when the order changes, the same
                // widget takes on another task.
                list[k]->setValues(cat, secs, secs / scale);
            } else {
                auto* row = new TaskBarRow(cat, secs, secs / scale);
                // k equals the number of rows already in the column, so the new row lands after
                // them and before the stretch. Appending it would put it below the stretch.
                columnLayouts_[c]->insertWidget(static_cast<int>(k), row);
                list.push_back(row);
            }
            list[k]->setTimeWidth(timeWidth);
        }
        // An empty second column is hidden, so the first one gets the whole width instead of half.
        showIf(columnWidgets_[c], want > 0);
    }
}

void SummaryCard::prepareFonts() const {
    static const QString sample = QStringLiteral("0123456789:.,h m earned Editing");
    // The measured widths are thrown away; laying the sample out in each font is what loads it.
    QFontMetricsF(timeFont()).horizontalAdvance(sample);
    QFontMetricsF(KitFont::font(11)).horizontalAdvance(sample);
    for (const KitLabel* l : findChildren<KitLabel*>()) QFontMetricsF(l->textFont()).horizontalAdvance(sample);
}

QString SummaryCard::headingText() const { return heading_->shownText(); }
QString SummaryCard::totalText() const { return total_->text(); }
// Asks the row, not the label: sync() hides the row, and isHidden() on a child does not report a
// hidden parent. It also works before the window is on screen, where isVisible() would be false.
QString SummaryCard::moneyText() const { return moneyRow_->isHidden() ? QString() : money_->text(); }
QString SummaryCard::moneyHint() const {
    if (!withoutRate_->isHidden()) return withoutRate_->text();
    if (!addRate_->isHidden()) return addRate_->text();
    return {};
}
QString SummaryCard::emptyTaskText() const { return noTasks_->isHidden() ? QString() : noTasks_->text(); }
QString SummaryCard::preChipText() const { return preChip_->isHidden() ? QString() : preChip_->text(); }

// Empty columns are skipped, so three tasks give one list and six give two. The card still owns
// the rows, and a later sync() may delete them, so the pointers should not be kept.
std::vector<std::vector<const TaskBarRow*>> SummaryCard::columns() const {
    std::vector<std::vector<const TaskBarRow*>> out;
    for (const auto& list : rows_) {
        if (list.empty()) continue;
        out.emplace_back(list.begin(), list.end());
    }
    return out;
}
