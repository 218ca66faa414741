#pragma once

// How a project's post-production time splits between the original cut and each revision,
// inside an expanded project card.

#include "model/menu_entry.h"
#include "store/records.h"

#include <QWidget>

#include <map>
#include <optional>

class AppModel;
class KitLabel;
class QLabel;
class QVBoxLayout;

// The share of revision time in all time, rounded half away from zero; none when no
// summary line shows (under 60 s in all, or under 1 s of revisions).
std::optional<int> revisionShare(const std::vector<RevisionStat>& rows);
// The context menu of one row: none for the original cut, three entries for a revision.
std::vector<MenuEntry> revisionMenu(AppModel& model, const QString& project, const RevisionStat& row);

class RevisionList : public QWidget {
public:
    RevisionList(AppModel* model, const QString& project, QWidget* parent = nullptr);
    void sync();
    int rowCount() const;
    QString summaryText() const;  // empty when hidden
    bool showsEmptyText() const;
    // The row views in order (tests).
    std::vector<QWidget*> rowViews() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel* model_;
    QString project_;
    std::vector<RevisionStat> shown_;
    std::map<QString, QWidget*> rowViews_;  // by the row's id
    QWidget* rowsBox_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    KitLabel* empty_ = nullptr;
    QLabel* summary_ = nullptr;
    QString summaryText_;
    KitLabel* hint_ = nullptr;
};
