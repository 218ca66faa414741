/*
 * Builds and refreshes a table of day tiles, with a total for each week at the end of its row. New
 * data comes in through sync: it compares the model's grid with shown_, the copy the tiles were
 * made from, and either rebuilds all rows or passes the change on to the tiles and cells already
 * there. The cells do no sums; each asks the grid for its text by week index.
 */
#include "ui/calendar/month_grid.h"

#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/calendar/day_tile.h"
#include "ui/calendar/short_hours.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"

#include <QGridLayout>
#include <QPainter>

// The 46 × 46 cell with a week's total.
class WeekTotalCell : public QWidget {
public:
    WeekTotalCell(MonthGrid& grid, size_t week, QWidget* parent) : QWidget(parent), grid_(grid), week_(week) {
        setFixedSize(46, 46);
    }

    // Repaints only when the text changed.
    void sync() {
        // The text is fetched here and kept, so painting never reads the model, and an old cell
        // waiting for deletion can still paint after shown_ has changed.
        QString text = grid_.weekTotalText(week_);
        if (text == text_) return;
        text_ = std::move(text);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(KitPaint::continuousRect(QRectF(rect()), 6), Theme::well());
        const QString& text = text_;
        p.setFont(KitFont::font(11, QFont::DemiBold, KitFont::Design::monospaced));
        p.setPen(text == QStringLiteral("\u2013") ? Theme::dim() : Theme::text());
        KitFont::drawTabular(p, QRectF(rect()), Qt::AlignCenter, text);
    }

private:
    MonthGrid& grid_;
    size_t week_;
    QString text_;
};

const QStringList& MonthGrid::weekdays() {
    static const QStringList names{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                                   QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                                   QStringLiteral("Sun")};
    return names;
}

MonthGrid::MonthGrid(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    layout_ = new QGridLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    const QFont f = KitFont::font(10, QFont::DemiBold);
    for (int j = 0; j < 7; ++j) {
        auto* label = new KitLabel(weekdays()[j], f, Theme::dim, this);
        label->setAlignment(Qt::AlignCenter);
        layout_->addWidget(label, 0, j);
        layout_->setColumnStretch(j, 1);
    }
    auto* week = new KitLabel(QStringLiteral("Week"), f, Theme::dim, this);
    week->setAlignment(Qt::AlignCenter);
    week->setFixedWidth(46);
    layout_->addWidget(week, 0, 7);
    sync();
}

// The match is exact on the double, so pass a day start just as the grid holds it; a day outside
// the grid gives nullptr.
DayTile* MonthGrid::tile(double dayStart) const {
    for (DayTile* t : tiles_)
        if (t->dayStart() == dayStart) return t;
    return nullptr;
}

// Days without a record add nothing. A sum under 60 seconds shows a dash, so 59 gives the dash,
// while 3600 + 1830 = 5430 gives "1h30".
QString MonthGrid::weekTotalFor(const AppModel& model, const std::vector<double>& days) {
    double sum = 0;
    for (double d : days) {
        const auto it = model.calDays().find(d);
        if (it == model.calDays().end()) continue;
        for (const auto& [c, v] : it->second) sum += v;
    }
    return sum >= 60 ? shortHours(sum) : QStringLiteral("\u2013");
}

QString MonthGrid::weekTotalText(size_t week) const {
    return week < shown_.size() ? weekTotalFor(model_, shown_[week]) : QStringLiteral("\u2013");
}

void MonthGrid::sync() {
    if (model_.calGrid() != shown_) {
        // deleteLater keeps the old widgets alive until control returns to the event loop, so both
        // lists are cleared now; otherwise a later sync would reach widgets that are gone.
        for (QWidget* w : tiles_) w->deleteLater();
        for (QWidget* w : totals_) w->deleteLater();
        tiles_.clear();
        totals_.clear();
        // Must be set before the cells are made, since cell->sync() reads its week from shown_.
        shown_ = model_.calGrid();
        for (size_t i = 0; i < shown_.size(); ++i) {
            for (size_t j = 0; j < shown_[i].size() && j < 7; ++j) {
                auto* t = new DayTile(model_, shown_[i][j], this);
                // Row 0 holds the labels, so week i goes in row i + 1.
                layout_->addWidget(t, static_cast<int>(i) + 1, static_cast<int>(j));
                tiles_.push_back(t);
            }
            auto* cell = new WeekTotalCell(*this, i, this);
            cell->sync();
            layout_->addWidget(cell, static_cast<int>(i) + 1, 7);
            totals_.push_back(cell);
        }
        return;
    }
    // Only what changed repaints: while the tracker counts, today's tile and its week's total.
    const DayTile::Context context = DayTile::contextOf(model_);
    for (DayTile* t : tiles_) t->sync(context);
    for (WeekTotalCell* w : totals_) w->sync();
}
