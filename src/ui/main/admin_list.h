#pragma once

// Two small views of the tracker page's project list: the header above a client's group
// of cards, and the "ADDED BY HAND" list at the bottom of an expanded card.

#include "model/menu_entry.h"
#include "model/model_types.h"
#include "store/records.h"

#include <QWidget>

#include <map>

class AppModel;
class KitLabel;
class QVBoxLayout;
class SymbolView;

class ClientHeader : public QWidget {
public:
    explicit ClientHeader(const ClientGroup& group, QWidget* parent = nullptr);
    void setGroup(const ClientGroup& group);
    QString nameText() const;
    QString countText() const;
    QString totalText() const;
    QString symbolName() const;

private:
    SymbolView* symbol_ = nullptr;
    KitLabel* name_ = nullptr;
    KitLabel* count_ = nullptr;
    KitLabel* total_ = nullptr;
};

// One hand-added entry: dot, end time, note or task, amount.
class AdminEntryRow : public QWidget {
public:
    AdminEntryRow(AppModel* model, const ManualEntry& entry, bool byDay, QWidget* parent = nullptr);
    void setEntry(const ManualEntry& entry, bool byDay);
    const ManualEntry& entry() const { return entry_; }
    QString whenText() const;
    QString noteText() const;
    QString amountText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    AppModel* model_;
    ManualEntry entry_;
    KitLabel* when_ = nullptr;
    KitLabel* note_ = nullptr;
    KitLabel* amount_ = nullptr;
};

// The context menu of an entry row.
std::vector<MenuEntry> adminEntryMenu(AppModel& model, const ManualEntry& entry);

class AdminList : public QWidget {
public:
    AdminList(AppModel* model, const QString& project, QWidget* parent = nullptr);
    void sync();
    std::vector<AdminEntryRow*> rows() const;
    bool showsEmptyText() const;
    bool showsHint() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel* model_;
    QString project_;
    QVBoxLayout* rowsLayout_ = nullptr;
    KitLabel* empty_ = nullptr;
    KitLabel* hint_ = nullptr;
    std::map<qint64, AdminEntryRow*> rows_;
    std::vector<qint64> order_;
};
