/*
 * Builds the header of a client's group and the list of a project's hand-added entries.
 * AdminList::sync() reads the entries from the model, reuses rows by entry id and passes each its
 * data through setEntry(); the rows report hovering and deletion straight to the model. The list
 * does not subscribe to the model: after the constructor's own call it changes only when sync() is
 * called.
 */
#include "ui/main/admin_list.h"

#include "foundation/durations.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/header_button.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/main/main_widgets.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QPainter>
#include <QPointer>

ClientHeader::ClientHeader(const ClientGroup& group, QWidget* parent) : QWidget(parent) {
    auto* row = hbox(this, 6, {4, 0, 4, 0});
    symbol_ = new SymbolView(QString(), 11, Theme::muted);
    row->addWidget(symbol_);
    name_ = label({}, 10, QFont::Bold, Theme::muted);
    row->addWidget(name_);
    count_ = label({}, 10, QFont::Normal, Theme::dim);
    row->addWidget(count_);
    row->addStretch(1);
    total_ = label({}, 11, QFont::DemiBold, Theme::muted);
    total_->setTabular(true);
    row->addWidget(total_);
    setGroup(group);
}

void ClientHeader::setGroup(const ClientGroup& group) {
    // The group is told apart by its name alone, so this text must match the one the groups are
    // built with.
    const bool none = group.name == QStringLiteral("No client");
    symbol_->setName(none ? QStringLiteral("tray") : QStringLiteral("person.crop.square"));
    name_->setText(group.name.toUpper());
    count_->setText(QString::number(group.rows.size()));
    total_->setText(fmtHM(group.total()));
}

QString ClientHeader::nameText() const { return name_->text(); }
QString ClientHeader::countText() const { return count_->text(); }
QString ClientHeader::totalText() const { return total_->text(); }
QString ClientHeader::symbolName() const { return symbol_->name(); }

// ---------------------------------------------------------------------------------------

std::vector<MenuEntry> adminEntryMenu(AppModel& model, const ManualEntry& entry) {
    // The action may run after the model is gone, so it holds a QPointer and its own copy of the
    // entry.
    QPointer<AppModel> m(&model);
    return {MenuEntry::item(QStringLiteral("Delete…"), [m, entry] {
        if (m) m->removeManual(entry);
    })};
}

AdminEntryRow::AdminEntryRow(AppModel* model, const ManualEntry& entry, bool byDay, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* row = hbox(this, 6);
    row->addSpacing(12);
    when_ = label({}, 10, QFont::Normal, Theme::dim);
    when_->setFixedWidth(92);
    row->addWidget(when_);
    note_ = label({}, 11, QFont::Normal, Theme::text);
    row->addWidget(note_, 1);
    row->addSpacing(6);
    amount_ = label({}, 11, QFont::Normal, Theme::text, true);
    row->addWidget(amount_);
    setEntry(entry, byDay);
}

void AdminEntryRow::setEntry(const ManualEntry& entry, bool byDay) {
    entry_ = entry;
    const QString task = rawValue(entry.category);
    when_->setText(lastEditedText(entry.end, model_ ? std::optional<double>(model_->now()) : std::nullopt));
    note_->setText(entry.note.isEmpty() ? task : entry.note);
    // Billed days appear only for filming in a project that films by day; otherwise the entry's
    // seconds are shown as time.
    amount_->setText(entry.category == Category::filming && byDay ? fmtBilledDays(entry.billedDays())
                                                                  : fmtHM(entry.seconds()));
    // In the row a note takes the task's place, so the tip gives both.
    setTip(this, entry.note.isEmpty() ? task : task + QStringLiteral(" – ") + entry.note);
    // The dot takes its colour from entry_ in paintEvent(), so the row itself needs a repaint
    // besides its labels.
    update();
}

QString AdminEntryRow::whenText() const { return when_->text(); }
QString AdminEntryRow::noteText() const { return note_->text(); }
QString AdminEntryRow::amountText() const { return amount_->text(); }

void AdminEntryRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(entry_.category));
    // Centred vertically at the left edge: in a row 20 high the top lies at (20 − 6) / 2 = 7. The
    // spacing of 12 at the start of the layout keeps the labels off the dot.
    p.drawEllipse(QRectF(0, (height() - 6) / 2.0, 6, 6));
}

void AdminEntryRow::enterEvent(QEnterEvent*) {
    if (model_) model_->hoverManual(entry_);
}

void AdminEntryRow::leaveEvent(QEvent*) {
    if (model_) model_->hoverManual(std::nullopt);
}

void AdminEntryRow::contextMenuEvent(QContextMenuEvent* event) {
    if (model_) popUpMenu(adminEntryMenu(*model_, entry_), event->globalPos());
    event->accept();
}

// ---------------------------------------------------------------------------------------

AdminList::AdminList(AppModel* model, const QString& project, QWidget* parent)
    : QWidget(parent), model_(model), project_(project) {
    auto* col = vbox(this, 5, {10, 10, 10, 10});
    auto* head = new QWidget;
    auto* hr = hbox(head, 6);
    hr->addWidget(label(QStringLiteral("ADDED BY HAND"), 9, QFont::Bold, Theme::dim));
    hr->addStretch(1);
    QPointer<AppModel> m(model);
    const QString name = project;
    hr->addWidget(new HeaderButton(QStringLiteral("+ Add…"), true, [m, name] {
        if (m) popUpMenu(m->addMenu(name));
    }));
    col->addWidget(head);
    auto* rowsBox = new QWidget;
    rowsLayout_ = vbox(rowsBox, 5);
    col->addWidget(rowsBox);
    empty_ = label(QStringLiteral("Nothing yet: admin, pre-production or filming."), 11, QFont::Normal, Theme::dim);
    col->addWidget(empty_);
    hint_ = label(QStringLiteral("Right-click an entry, or select it and press ⌫, to delete it if it was added by mistake."),
                  9, QFont::Normal, Theme::dim);
    col->addWidget(hint_);
    sync();
}

void AdminList::sync() {
    if (!model_) return;
    std::vector<ManualEntry> entries;
    if (const auto it = model_->manualEntries().find(project_); it != model_->manualEntries().end())
        entries = it->second;
    const bool byDay = model_->filmsByDay(project_);
    // Each reused row is taken out of rows_, so what is left there after the loop has lost its
    // entry. With rows 1, 2, 3 and entries 3, 1, 4, rows 3 and 1 are reused, 4 is created and 2 is
    // retired.
    std::vector<qint64> order;
    std::map<qint64, AdminEntryRow*> kept;
    for (const ManualEntry& e : entries) {
        order.push_back(e.id);
        auto found = rows_.find(e.id);
        if (found != rows_.end()) {
            found->second->setEntry(e, byDay);
            kept[e.id] = found->second;
            rows_.erase(found);
        } else {
            kept[e.id] = new AdminEntryRow(model_, e, byDay);
        }
    }
    for (auto& [id, row] : rows_) retire(row);
    rows_ = std::move(kept);
    if (order != order_) {
        // Inserting a widget that is already in the layout moves it. Going upwards from 0 puts the
        // current rows first, and new rows, created without a parent, get theirs here.
        for (size_t i = 0; i < order.size(); ++i)
            rowsLayout_->insertWidget(static_cast<int>(i), rows_[order[i]]);
        order_ = order;
    }
    showIf(empty_, entries.empty());
    showIf(hint_, !entries.empty());
}

std::vector<AdminEntryRow*> AdminList::rows() const {
    std::vector<AdminEntryRow*> out;
    // sync() leaves the same ids in order_ and rows_, so at() finds a row for each.
    for (qint64 id : order_) out.push_back(rows_.at(id));
    return out;
}

// isHidden() reads the label's own flag, so the answer also holds while the list is not on screen.
bool AdminList::showsEmptyText() const { return !empty_->isHidden(); }
bool AdminList::showsHint() const { return !hint_->isHidden(); }

void AdminList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::continuousRect(QRectF(rect()), 8), Theme::well());
}
