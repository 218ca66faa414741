/*
 * Shows the selected day as a card: title, total, completed projects and one painted block per
 * project. DayDetails::sync() reads the model, reuses the widgets it already has for the same
 * names, drops the rest and puts them in the model's order. It hands each DayProjectBlock its row,
 * the scale shared by the blocks and its hand-added entries through setData(), which repaints just
 * the parts whose visible content changed. For that, shownKeys(), partRect() and paintEvent() must
 * agree on the numbering of parts: 0 name, 1 bar, 2 task line, 3 and up the entries.
 */
#include "ui/calendar/day_details.h"

#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/project_colors.h"
#include "foundation/settings.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/card_background.h"
#include "ui/kit/category_bar.h"
#include "ui/kit/header_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/kit/symbols.h"

#include <QContextMenuEvent>
#include <QPaintEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Heights and gaps of a block, shared by partRect(), sizeHint() and paintEvent(). With these
// values the name starts at 6, the bar at 29, the task line at 40 and the first entry at 60, each
// further entry 20 lower.
constexpr double nameRow = 18, barHeight = 6, textRow = 15, gap = 5, pad = 6, sepGap = 10;

// The completed line of one project: a check, "Completed" and the name.
class CompletedLine : public QWidget {
public:
    explicit CompletedLine(const QString& name, QWidget* parent = nullptr) : QWidget(parent), name_(name) {
        setFixedHeight(18);
    }
    QSize sizeHint() const override { return {200, 18}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double box = Symbols::boxSize(12);
        Symbols::draw(p, QRectF(0, (height() - box) / 2, box, box), QStringLiteral("checkmark.circle.fill"), 12,
                      Theme::positive());
        // x is the running left edge: each text starts where the one before ended plus 6, and the
        // name is elided to whatever width is left.
        double x = box + 6;
        QFont bold = KitFont::font(12, QFont::DemiBold);
        p.setFont(bold);
        p.setPen(Theme::positive());
        const QString done = QStringLiteral("Completed");
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, done);
        x += QFontMetricsF(bold).horizontalAdvance(done) + 6;
        const QFont f = KitFont::font(12);
        p.setFont(f);
        p.setPen(Theme::text());
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(f).elidedText(name_, Qt::ElideRight, width() - x));
    }

private:
    QString name_;
};
}  // namespace

// Raises the first letter of each word and lowers the others. Only a space starts a new word; a
// digit or an apostrophe does not, so "3rd MARCH" becomes "3rd March" and a letter after an
// apostrophe stays small.
QString capitalizeWords(const QString& text) {
    QString out = text;
    bool start = true;
    for (QChar& c : out) {
        if (c.isLetter()) {
            c = start ? c.toUpper() : c.toLower();
            start = false;
        } else {
            start = c.isSpace();
        }
    }
    return out;
}

// ---- DayProjectBlock ----

DayProjectBlock::DayProjectBlock(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DayProjectBlock::setData(const CalDayRow& row, double scale, std::vector<SegmentRow> manual, bool dot) {
    // True when the number of entries differs in either direction, fewer as well as more. It must
    // be read before manual is moved into the member.
    const bool grows = manual.size() != manual_.size();
    if (row == row_ && scale == scale_ && manual == manual_ && dot == dot_) return;
    // Taken before the fields are overwritten, since shownKeys() describes the current fields.
    const std::vector<QString> before = shownKeys();
    row_ = row;
    scale_ = scale;
    manual_ = std::move(manual);
    dot_ = dot;
    // Another number of entries changes the block's height and moves its bottom line, so the whole
    // block is laid out and painted again instead of being compared part by part.
    if (grows) {
        setFixedHeight(sizeHint().height());
        updateGeometry();
        update();
        return;
    }
    // The seconds of a counting project move every second, what they show once a minute:
    // only the rows whose picture changed repaint.
    const std::vector<QString> after = shownKeys();
    // The number of entries is unchanged here, so both key lists have the same length and index i
    // means the same part in each. toAlignedRect() rounds outwards, so the repaint covers the
    // part's full edges.
    QRegion dirty;
    for (size_t i = 0; i < after.size(); ++i)
        if (i >= before.size() || after[i] != before[i]) dirty += partRect(i).toAlignedRect();
    if (!dirty.isEmpty()) update(dirty);
}

// One string per part, in the order of partRect(), holding what the reader would see differ. A new
// part needs its key at the same index here, or its changes would repaint the wrong area.
std::vector<QString> DayProjectBlock::shownKeys() const {
    std::vector<QString> keys;
    keys.push_back(row_.name + QLatin1Char('|') + row_.client.value_or(QString()) + QLatin1Char('|') +
                   fmtHM(row_.total()) + (dot_ ? QStringLiteral("|dot") : QString()));
    // The bar's pieces to half a point.
    QString bar;
    const double total = row_.total();
    // w is the length of the filled bar. At width 200, scale 7200 and total 3600 it is 100; a
    // category of 900 seconds gives 100 * 900 / 3600 * 2 = 50, that is 25 points. One second more
    // gives about 50.04, still 50, so the bar is not repainted.
    const double w = std::max(1, width()) * (total > 0 ? total / scale_ : 0);
    for (const auto& [c, v] : row_.cats)
        bar += QString::number(total > 0 ? std::round(w * v / total * 2) : 0) + QLatin1Char(',');
    keys.push_back(bar);
    keys.push_back(categoryLine(row_.cats, QStringLiteral(" ")));
    for (const SegmentRow& m : manual_) keys.push_back(entryLabel(m) + QLatin1Char('|') + fmtHM(m.seconds()));
    return keys;
}

// The rows of the block, top down: the name row, the bar, the task line, each hand-added entry.
QRectF DayProjectBlock::partRect(size_t part) const {
    const double w = width();
    switch (part) {
    case 0: return {0, pad, w, nameRow};
    case 1: return {0, pad + nameRow + gap, w, barHeight};
    case 2: return {0, pad + nameRow + gap + barHeight + gap, w, textRow};
    default: {
        const double top = pad + nameRow + gap + barHeight + gap + textRow;
        return {0, top + static_cast<double>(part - 3) * (gap + textRow) + gap, w, textRow};
    }
    }
}

// An entry without a note is labelled with its category instead.
QString DayProjectBlock::entryLabel(const SegmentRow& s) { return s.note.isEmpty() ? rawValue(s.category) : s.note; }

// Comes to 72 plus 20 for each entry: 72 with none, 92 with one. The last point is for the
// separating line.
QSize DayProjectBlock::sizeHint() const {
    const double h = pad + nameRow + gap + barHeight + gap + textRow +
                     static_cast<double>(manual_.size()) * (gap + textRow) + pad + sepGap + 1;
    return {240, static_cast<int>(std::ceil(h))};
}

std::vector<MenuEntry> DayProjectBlock::menu() const {
    AppModel* m = &model_;
    // Name and day are copied into the actions, so an entry chosen later still acts on the project
    // and day the menu was built for, even if the block or the selection has changed meanwhile.
    const QString name = row_.name;
    const double day = model_.calSelected();
    return {
        MenuEntry::item(QStringLiteral("Add Admin Time on This Day\u2026"), [m, name, day] { m->addAdminTime(name, day); }),
        MenuEntry::item(QStringLiteral("Add Pre-production Time on This Day\u2026"),
                        [m, name, day] { m->addManualTime(name, Category::preprod, day); }),
        MenuEntry::item(QStringLiteral("Log Filming on This Day\u2026"),
                        [m, name, day] { m->addManualTime(name, Category::filming, day); }),
        MenuEntry::item(QStringLiteral("Project Details\u2026"), [m, name] { m->editBudget(name); }),
        MenuEntry::item(QStringLiteral("Notes\u2026"), [m, name] { m->openNotes(name); }),
    };
}

void DayProjectBlock::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    // Only the rows in the dirty area are drawn (shaping their texts is most of the cost).
    const QRect dirty = event->rect();
    // Uses the same rounded rectangles as setData(), so a part marked dirty there is also drawn
    // here.
    const auto shows = [this, &dirty](size_t part) { return dirty.intersects(partRect(part).toAlignedRect()); };

    // Name row.
    const double y = pad;
    if (shows(0)) {
        double x = 0;
        if (dot_) {
            p.setPen(Qt::NoPen);
            p.setBrush(ProjectColors::color(row_.name));
            p.drawEllipse(QRectF(0, y + (nameRow - 8) / 2, 8, 8));
            x = 14;
        }
        const QFont totalFont = KitFont::font(12, QFont::Normal, KitFont::Design::monospaced);
        const QString total = fmtHM(row_.total());
        const double totalW = KitFont::tabularWidth(totalFont, total);
        const QFont nameFont = KitFont::font(13, QFont::DemiBold);
        QFont clientFont = KitFont::font(10, QFont::DemiBold);
        // Room between the dot and the total, less a gap of 8. With w = 300, a dot and a total 40
        // wide it is 300 - 14 - 40 - 8 = 238; a client taking 56 with its gap leaves 182 for the
        // name.
        double room = w - x - totalW - 8;
        const double clientW = row_.client ? QFontMetricsF(clientFont).horizontalAdvance(*row_.client) + 6 : 0;
        p.setFont(nameFont);
        p.setPen(Theme::text());
        // The name is shortened to leave space for the client, but is allowed at least 20 points
        // however little there is.
        const QString name =
            QFontMetricsF(nameFont).elidedText(row_.name, Qt::ElideRight, std::max(20.0, room - clientW));
        p.drawText(QRectF(x, y, room, nameRow), Qt::AlignLeft | Qt::AlignVCenter, name);
        // Moves on by the width of the elided name, not the full one, so the client follows
        // directly after what was drawn.
        x += QFontMetricsF(nameFont).horizontalAdvance(name) + 6;
        if (row_.client) {
            p.setFont(clientFont);
            p.setPen(Theme::muted());
            p.drawText(QRectF(x, y, std::max(0.0, w - totalW - x), nameRow), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(clientFont).elidedText(*row_.client, Qt::ElideRight,
                                                            std::max(0.0, w - totalW - 8 - x)));
        }
        p.setFont(totalFont);
        p.setPen(Theme::text());
        KitFont::drawTabular(p, QRectF(w - totalW, y, totalW, nameRow), Qt::AlignRight | Qt::AlignVCenter, total);
    }

    if (shows(1))
        CategoryBar::paint(p, partRect(1), row_.cats, row_.total(), row_.total() / scale_, Theme::panel());

    const QFont small = KitFont::font(11);
    if (shows(2)) {
        p.setFont(small);
        p.setPen(Theme::muted());
        p.drawText(partRect(2), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(small).elidedText(categoryLine(row_.cats, QStringLiteral("   ")), Qt::ElideRight, w));
    }

    const QFont mono = KitFont::font(11, QFont::Normal, KitFont::Design::monospaced);
    // Each entry has a dot of 6, its label from 12 on and its length at the right edge; the label
    // is elided 6 short of the length so the two don't touch.
    for (size_t i = 0; i < manual_.size(); ++i) {
        if (!shows(3 + i)) continue;
        const SegmentRow& s = manual_[i];
        const double top = partRect(3 + i).top();
        p.setPen(Qt::NoPen);
        p.setBrush(color(s.category));
        p.drawEllipse(QRectF(0, top + (textRow - 6) / 2, 6, 6));
        const QString len = fmtHM(s.seconds());
        const double lenW = KitFont::tabularWidth(mono, len);
        p.setFont(small);
        p.setPen(Theme::text());
        p.drawText(QRectF(12, top, w - 12 - lenW - 6, textRow), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(small).elidedText(entryLabel(s), Qt::ElideRight, w - 12 - lenW - 6));
        p.setFont(mono);
        p.setPen(Theme::muted());
        KitFont::drawTabular(p, QRectF(w - lenW, top, lenW, textRow), Qt::AlignRight | Qt::AlignVCenter, len);
    }
    // Takes the top of the part after the last entry, removes the gap before it and adds the
    // bottom padding and separator distance. With one entry that is 80 - 5 + 6 + 10 = 91, the last
    // point of the 92 that sizeHint() asks for.
    const double line = partRect(3 + manual_.size()).top() - gap + pad + sepGap;
    p.fillRect(QRectF(0, line, w, 1), Theme::line());
}

void DayProjectBlock::contextMenuEvent(QContextMenuEvent* event) { popUpMenu(menu(), event->globalPos()); }

// ---- DayDetails ----

DayDetails::DayDetails(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 0, 2, 0);
    auto* card = new CardBackground(this);
    outer->addWidget(card);
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    title_ = new KitLabel(QString(), KitFont::font(14, QFont::Bold), Theme::text, card);
    total_ = new KitLabel(QString(), KitFont::font(13, QFont::DemiBold, KitFont::Design::monospaced), Theme::text, card);
    total_->setTabular(true);
    AppModel* m = &model_;
    // Reads the selected day at the time of the click, so the button needs no update when the
    // selection moves.
    add_ = new HeaderButton(QStringLiteral("+ Add\u2026"), true, [m] { m->addDayEntry(m->calSelected()); }, card);
    add_->setToolTip(QStringLiteral("Log filming, pre-production or admin on this day \u2013 for any project, or a new one"));
    header->addWidget(title_);
    header->addStretch(1);
    header->addWidget(total_);
    header->addWidget(add_);
    box->addLayout(header);

    // Completed lines and project blocks have layouts of their own, so arrange() can count
    // positions from 0 in each.
    completedBox_ = new QVBoxLayout;
    completedBox_->setSpacing(10);
    box->addLayout(completedBox_);
    blockBox_ = new QVBoxLayout;
    blockBox_->setSpacing(10);
    box->addLayout(blockBox_);
    empty_ = new KitLabel(QString(), KitFont::font(12), Theme::dim, card);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(0, 16, 0, 16);
    empty_->setMinimumHeight(16 + 16 + 16);
    box->addWidget(empty_);
    // Comes last because sync() uses the labels, the button and both inner layouts.
    sync();
}

QString DayDetails::titleFor(double day) {
    return capitalizeWords(QLocale().toString(LocalCalendar::toDateTime(day), QStringLiteral("dddd d MMMM")));
}

// Sums the rows the model gives for the day; under one second, the text replaces the figure.
// sync() compares against this exact wording.
QString DayDetails::totalText() const {
    double total = 0;
    for (const CalDayRow& r : model_.calDayRows()) total += r.total();
    return total >= 1 ? fmtHM(total) : QStringLiteral("Nothing tracked");
}

// Shown for today and earlier days, hidden for a day that starts after now.
bool DayDetails::showsAddButton() const { return LocalCalendar::startOfDay(model_.calSelected()) <= model_.now(); }

// Empty while there are rows, which is how sync() knows to hide the label. With a filter on, the
// text names it, since other projects may have time on that day.
QString DayDetails::emptyText() const {
    if (!model_.calDayRows().empty()) return {};
    if (model_.calFilter().isAll()) return QStringLiteral("No time tracked on this day.");
    return QStringLiteral("No time for ") + model_.calFilterLabel() + QStringLiteral(" on this day.");
}

QStringList DayDetails::completedNames() const {
    QStringList out;
    for (const QString& n : completedOrder_) out << n;
    return out;
}

// Follows blockOrder_ because the map sorts by name. at() throws for an unknown name, so sync()
// must keep the list and the map in step.
std::vector<DayProjectBlock*> DayDetails::blocks() const {
    std::vector<DayProjectBlock*> out;
    for (const QString& n : blockOrder_) out.push_back(blocks_.at(n));
    return out;
}

namespace {
// Puts the widgets in the layout in the given order, leaving the others out.
void arrange(QVBoxLayout* box, const std::vector<QWidget*>& order) {
    // Once step i is done, positions 0 to i are right. From A, B, C to the order C, A, B only C
    // moves, as the others then already fit. A new widget has index -1 and is simply inserted;
    // widgets not in the order end up behind the ordered ones.
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        if (box->indexOf(order[i]) == i) continue;
        box->removeWidget(order[i]);
        box->insertWidget(i, order[i]);
    }
}
}  // namespace

void DayDetails::sync() {
    title_->setText(titleFor(model_.calSelected()));
    const QString total = totalText();
    total_->setText(total);
    // Recognised by its text, so a change of wording in totalText() has to be made here too.
    const bool nothing = total == QLatin1String("Nothing tracked");
    // Font and colour are set only when the total switches between a figure and the words, not on
    // every pass.
    if (shownNothing_ != nothing) {
        total_->setTextFont(KitFont::font(13, nothing ? QFont::Normal : QFont::DemiBold,
                                          nothing ? KitFont::Design::standard : KitFont::Design::monospaced));
        total_->setColor(nothing ? Theme::dim : Theme::text);
        shownNothing_ = nothing;
    }
    add_->setVisible(showsAddButton());

    // Completed projects of the day, by name.
    std::vector<QString> names;
    // The map's keys are starts of days, so the selected time is brought to its day's start before
    // the lookup.
    const auto done = model_.calCompleted().find(LocalCalendar::startOfDay(model_.calSelected()));
    if (done != model_.calCompleted().end()) names = done->second;
    std::vector<QWidget*> order;
    std::map<QString, QWidget*> keep;
    for (const QString& n : names) {
        auto it = completed_.find(n);
        QWidget* w = it != completed_.end() ? it->second : new CompletedLine(n, this);
        // A reused line leaves completed_, so what remains there after the loop is no longer
        // wanted. The same pattern serves the blocks below.
        if (it != completed_.end()) completed_.erase(it);
        keep[n] = w;
        order.push_back(w);
    }
    // Hidden at once so that a dropped line takes no space, and deleted when the event loop runs
    // again. The map is replaced right after, so no pointer to it is kept.
    for (auto& [n, w] : completed_) {
        w->hide();
        w->deleteLater();
    }
    completed_ = std::move(keep);
    arrange(completedBox_, order);
    completedOrder_ = names;

    // One block per project of the day, by name.
    const auto& rows = model_.calDayRows();
    // The longest project of the day sets the scale and fills its bar: with 3600 and 7200 seconds
    // the bars are half and full. Starting at 1 keeps the divisions by it valid when the totals
    // are zero.
    double scale = 1;
    for (const CalDayRow& r : rows) scale = std::max(scale, r.total());
    // Matches the page's header, where the colour switch is hidden in the month view.
    const bool dot = Settings::shared().calColorByProject() && model_.calView() != CalView::month;
    std::map<QString, DayProjectBlock*> kept;
    std::vector<QWidget*> blockOrder;
    blockOrder_.clear();
    for (const CalDayRow& r : rows) {
        auto it = blocks_.find(r.name);
        DayProjectBlock* b = it != blocks_.end() ? it->second : new DayProjectBlock(model_, this);
        if (it != blocks_.end()) blocks_.erase(it);
        // Collects this project's hand-added segments; other tracked time appears only in the
        // row's totals.
        std::vector<SegmentRow> manual;
        for (const SegmentRow& s : model_.calDaySegments())
            if (s.manual && s.project == r.name) manual.push_back(s);
        b->setData(r, scale, std::move(manual), dot);
        // setData() sets the height only when the number of entries changes. A new block without
        // entries sees no such change and gets its height of 72 here.
        b->setFixedHeight(b->sizeHint().height());
        kept[r.name] = b;
        blockOrder.push_back(b);
        blockOrder_.push_back(r.name);
    }
    for (auto& [n, b] : blocks_) {
        b->hide();
        b->deleteLater();
    }
    // Replaced together with blockOrder_, which was filled in the same loop, so blocks() finds
    // each name.
    blocks_ = std::move(kept);
    arrange(blockBox_, blockOrder);

    // Worked out from the model's rows, so the label shows exactly when there are no blocks.
    const QString empty = emptyText();
    empty_->setText(empty);
    empty_->setVisible(!empty.isEmpty());
}
