/*
 * Builds the list of a project's revisions: rows with a title, a time, a category bar and chips,
 * and below them a line giving the share of time that went to revisions. RevisionList::sync reads
 * the project's rows from the model, decides between the list and the empty text, then matches
 * rows to existing RevisionRow widgets by id and passes each its data and a common scale. User
 * actions go the other way: the header button and the row menus call the model, and the outcome
 * appears here at a later sync.
 */
#include "ui/main/revision_list.h"

#include "foundation/durations.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/category_bar.h"
#include "ui/kit/flow_row.h"
#include "ui/kit/header_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/main/main_widgets.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <map>
#include <cmath>

// Rows without a revisionID count only towards the whole. With 2600 s on such a row and 1000 s on
// revisions, the result is 1000 / 3600 = 27.8, rounded to 28. Under 60 s in all, or under 1 s of
// revisions, there is no share; the first test also keeps the division away from zero.
std::optional<int> revisionShare(const std::vector<RevisionStat>& rows) {
    double all = 0;
    double revisions = 0;
    for (const RevisionStat& r : rows) {
        all += r.total();
        if (r.revisionID) revisions += r.total();
    }
    if (all < 60 || revisions < 1) return std::nullopt;
    return static_cast<int>(std::round(revisions / all * 100));
}

// A row without a revisionID gets an empty menu, as every action needs the id. The actions capture
// copies of the id and texts, so they don't depend on the row, which a sync may change or retire
// while the menu is open. The QPointer turns a late choice into a no-op once the model is gone.
std::vector<MenuEntry> revisionMenu(AppModel& model, const QString& project, const RevisionStat& row) {
    if (!row.revisionID) return {};
    QPointer<AppModel> m(&model);
    const qint64 id = *row.revisionID;
    const QString name = row.name;
    const QString title = row.title;
    return {MenuEntry::item(QStringLiteral("Rename…"), [m, id, name] {
                if (m) m->renameRevision(id, name);
            }),
            MenuEntry::item(QStringLiteral("Move start earlier…"), [m, id, project] {
                if (m) m->moveRevisionStart(id, project);
            }),
            MenuEntry::item(QStringLiteral("Delete revision…"), [m, id, title] {
                if (m) m->deleteRevision(id, title);
            })};
}

namespace {

// One line of the list, kept across syncs and refilled through setRow. It starts blank, so setRow
// has to follow construction.
class RevisionRow : public QWidget {
public:
    RevisionRow(AppModel* model, const QString& project) : model_(model), project_(project) {
        col_ = vbox(this, 3, {0, 3, 0, 8});
        auto* line = new QWidget;
        auto* lr = hbox(line, 6);
        title_ = label({}, 11, QFont::Normal, Theme::muted);
        lr->addWidget(title_);
        current_ = label(QStringLiteral("CURRENT"), 8, QFont::Bold, Theme::dim);
        lr->addWidget(current_);
        lr->addStretch(1);
        total_ = label({}, 11, QFont::Normal, Theme::text, true);
        total_->setMinimumWidth(56);
        total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lr->addWidget(total_);
        col_->addWidget(line);
        bar_ = new CategoryBar({}, 0, 0, Theme::ThemeColor::raised, 4);
        col_->addWidget(bar_);
    }

    // Updates the row in place; the chips are made again only when they change.
    void setRow(const RevisionStat& row, double scale) {
        row_ = row;
        title_->setText(row.title);
        title_->setTextFont(KitFont::font(11, row.isCurrent ? QFont::DemiBold : QFont::Normal));
        title_->setColor(row.isCurrent ? std::function<QColor()>(Theme::text) : std::function<QColor()>(Theme::muted));
        showIf(current_, row.isCurrent);
        total_->setText(fmtHM(row.total()));
        // The last argument is this row's part of the longest row: with a scale of 7200, a row of
        // 1800 s gives 0.25. The scale must be above zero, which sync ensures by starting it at 1.
        bar_->setValues(row.cats, row.total(), row.total() / scale);
        std::vector<std::pair<Category, double>> chips;
        for (Category c : Categories::allCases) {
            const auto it = row.cats.find(c);
            // Categories under a minute get no chip, though their time stays in the bar and the
            // total.
            if (it != row.cats.end() && it->second >= 60) chips.emplace_back(c, it->second);
        }
        // The stable sort leaves equal times in allCases order, so tied chips don't swap places
        // between refreshes.
        std::stable_sort(chips.begin(), chips.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        QStringList shown;
        for (const auto& [c, secs] : chips) shown << rawValue(c) + ' ' + fmtHM(secs);
        // The comparison uses the formatted texts, so seconds that don't alter what a chip reads
        // cause no rebuild. Order counts too, because the list is built after sorting.
        if (shown == chipTexts_) return;
        chipTexts_ = shown;
        retire(flowBox_);
        // Cleared before the return below, so a row that has lost its last chip doesn't hold on to
        // the retired box.
        flowBox_ = nullptr;
        if (chips.empty()) return;
        flowBox_ = new QWidget;
        auto* flow = new FlowRow(16, 4, flowBox_);
        flow->setContentsMargins(0, 2, 0, 0);
        for (const auto& [c, secs] : chips) {
            auto* chip = new QWidget;
            auto* cr = hbox(chip, 5);
            const QColor colour = color(c);
            auto* dot = new FillBox(0, [colour] { return colour; });
            dot->setCapsule(true);
            dot->setFixedSize(5, 5);
            cr->addWidget(dot);
            cr->addWidget(label(rawValue(c), 10, QFont::Normal, Theme::dim));
            cr->addWidget(label(fmtHM(secs), 10, QFont::Normal, Theme::muted, true));
            flow->addWidget(chip);
        }
        col_->addWidget(flowBox_);
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (!row_.revisionID || !model_) {
            // Ignoring the event lets Qt offer it to the parent widget, so a right click on a row
            // without a revision can still open a menu further up.
            event->ignore();
            return;
        }
        popUpMenu(revisionMenu(*model_, project_, row_), event->globalPos());
        event->accept();
    }

private:
    AppModel* model_;
    QString project_;
    RevisionStat row_;
    QVBoxLayout* col_ = nullptr;
    KitLabel* title_ = nullptr;
    KitLabel* current_ = nullptr;
    KitLabel* total_ = nullptr;
    CategoryBar* bar_ = nullptr;
    QWidget* flowBox_ = nullptr;
    // Chip texts as last built, in display order; setRow compares against them.
    QStringList chipTexts_;
};

}  // namespace

RevisionList::RevisionList(AppModel* model, const QString& project, QWidget* parent)
    : QWidget(parent), model_(model), project_(project) {
    auto* col = vbox(this, 5, {10, 10, 10, 10});
    auto* head = new QWidget;
    auto* hr = hbox(head, 6);
    hr->addWidget(label(QStringLiteral("REVISIONS · ALL TIME"), 9, QFont::Bold, Theme::dim));
    hr->addStretch(1);
    QPointer<AppModel> m(model);
    hr->addWidget(new HeaderButton(QStringLiteral("+ New revision"), true, [m, project] {
        if (m) m->newRevision(project);
    }));
    col->addWidget(head);
    empty_ = label(QStringLiteral("No revisions yet. All time counts as Original."), 11, QFont::Normal, Theme::dim);
    col->addWidget(empty_);
    rowsBox_ = new QWidget;
    rowsLayout_ = vbox(rowsBox_, 5);
    col->addWidget(rowsBox_);
    summary_ = new QLabel;
    summary_->setFont(KitFont::font(12));
    summary_->setTextFormat(Qt::RichText);
    summary_->setToolTip(QStringLiteral("Time after the first revision started, out of all post-production time"));
    summary_->setContentsMargins(0, 2, 0, 0);
    col->addWidget(summary_);
    hint_ = label(QStringLiteral("Right-click a revision to rename or delete it."), 9, QFont::Normal, Theme::dim);
    col->addWidget(hint_);
    // Must come last, since sync uses the labels, the rows box and its layout made above.
    sync();
}

void RevisionList::sync() {
    if (!model_) return;
    std::vector<RevisionStat> rows;
    if (const auto it = model_->revisionStats().find(project_); it != model_->revisionStats().end())
        rows = it->second;
    // A single row counts as no list: the empty text shows instead, and no share is worked out.
    const bool list = rows.size() >= 2;
    showIf(empty_, !list);
    showIf(rowsBox_, list);
    showIf(hint_, list);
    const std::optional<int> share = list ? revisionShare(rows) : std::nullopt;
    showIf(summary_, share.has_value());
    if (share) {
        summaryText_ = QStringLiteral("Revisions took ") + QString::number(*share) + QStringLiteral("% of this project.");
        // The theme colours are written into the HTML as fixed values, so the text is set on each
        // sync with a share, ahead of the unchanged-rows return, to pick up a changed theme.
        summary_->setText(QStringLiteral("<span style=\"color:%1\"><b>Revisions took %2%</b></span>"
                                         "<span style=\"color:%3\"> of this project.</span>")
                              .arg(Theme::text().name(), QString::number(*share), Theme::muted().name()));
    }
    // Visibility and summary are already settled here; only the row widgets are skipped when the
    // data is the same.
    if (rows == shown_) return;
    shown_ = rows;
    // Rows are kept by their id, so hover and an open menu survive the per-second refresh.
    double scale = 1;
    // The longest row sets the scale for all bars, so one row growing can change the others' bars,
    // and every row is refilled below.
    for (const RevisionStat& r : rows) scale = std::max(scale, r.total());
    std::map<QString, QWidget*> kept;
    std::vector<QWidget*> order;
    if (list) {
        for (const RevisionStat& r : rows) {
            RevisionRow* view = nullptr;
            if (auto it = rowViews_.find(r.id); it != rowViews_.end()) {
                // The cast holds because only RevisionRow widgets are ever put into rowViews_.
                view = static_cast<RevisionRow*>(it->second);
                // Reused views leave the old map, so what remains after the loop belongs to
                // revisions that are gone, or to all rows when the list is no longer shown.
                rowViews_.erase(it);
            } else {
                view = new RevisionRow(model_, project_);
            }
            view->setRow(r, scale);
            kept[r.id] = view;
            order.push_back(view);
        }
    }
    for (auto& [id, view] : rowViews_) retire(view);
    rowViews_ = std::move(kept);
    // Only widgets out of place are inserted again; rows already at their index stay untouched.
    for (size_t i = 0; i < order.size(); ++i)
        if (rowsLayout_->indexOf(order[i]) != static_cast<int>(i)) rowsLayout_->insertWidget(static_cast<int>(i), order[i]);
}

std::vector<QWidget*> RevisionList::rowViews() const {
    std::vector<QWidget*> out;
    for (int i = 0; i < rowsLayout_->count(); ++i)
        if (QWidget* w = rowsLayout_->itemAt(i)->widget()) out.push_back(w);
    return out;
}

// isHidden reads the widget's own hidden flag, so the answer is right even while the list's window
// isn't on screen.
int RevisionList::rowCount() const { return rowsBox_->isHidden() ? 0 : rowsLayout_->count(); }
// summaryText_ keeps its last value when the share disappears, hence the check on the label.
QString RevisionList::summaryText() const { return summary_->isHidden() ? QString() : summaryText_; }
bool RevisionList::showsEmptyText() const { return !empty_->isHidden(); }

void RevisionList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::continuousRect(QRectF(rect()), 8), Theme::well());
}
