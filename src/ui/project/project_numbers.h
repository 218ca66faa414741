#pragma once

// The lower section of a project's page: cost per phase with the extras, time added by
// hand, time per task and time per revision, each card with the action that adds to it.

#include "model/stats_types.h"
#include "store/records.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

class AppModel;
class BilledTag;
class KitLabel;
class PaintArea;
class QBoxLayout;
class QHBoxLayout;

// The entries of seconds per task whose task is post-production.
CatSeconds postOnly(const CatSeconds& cats);

class ProjectNumbers : public QWidget {
    Q_OBJECT
  public:
    ProjectNumbers(AppModel* model, const StatsProjectData& d, QWidget* parent = nullptr);

    void setData(const StatsProjectData& d);

    // What the cards show (tests): one "name|value|tag" text per row of each card, and
    // the revisions card's share text.
    QStringList costRows() const;
    QStringList handRows() const;
    QStringList taskRows() const;
    QStringList revisionRows() const;
    QString revisionShare() const;
    bool showsExtrasHint() const;

  private:
    struct Shown {
        StatsProjectData d;
        std::vector<Extra> extras;
        std::vector<ManualEntry> manual;
        std::vector<RevisionStat> revisions;
        bool byDay = false;
        QString moneyStyle;  // the style the money texts were written in
        bool operator==(const Shown&) const = default;
    };
    Shown read(const StatsProjectData& d) const;
    // The tasks of at least a minute, most time first, task order among equals.
    std::vector<std::pair<Category, double>> shownTasks() const;
    void build(const Shown& before, bool all);
    QWidget* buildCost();
    QWidget* buildHand();
    QWidget* buildTasks();
    QWidget* buildRevisions();
    // What decides the rows of the cost and task cards; their figures are set in place while
    // it stays (a live project's money and hours move every second).
    QStringList costShape() const;
    std::vector<Category> taskShape() const;
    QStringList revisionShape() const;
    void fillCost();
    void fillTasks();
    void fillRevisions();

    QPointer<AppModel> model_;
    Shown shown_;
    bool built_ = false;
    bool hoverSet_ = false;  // model->hoverDelete holds one of this section's rows
    QHBoxLayout* columns_ = nullptr;
    QBoxLayout* left_ = nullptr;
    QBoxLayout* right_ = nullptr;
    QWidget* cost_ = nullptr;
    QWidget* hand_ = nullptr;
    QWidget* tasks_ = nullptr;
    QWidget* revisions_ = nullptr;
    QStringList costShape_;
    std::vector<KitLabel*> costValues_;  // one per line shown, in the cost lines' order
    std::vector<BilledTag*> costTags_;   // the same lines' billed time, none where not rounded
    std::vector<Category> taskShape_;
    KitLabel* tasksTotal_ = nullptr;
    std::vector<KitLabel*> taskValues_;
    std::vector<PaintArea*> taskBars_;
    QStringList revisionShape_;
    KitLabel* revisionShare_ = nullptr;
    std::vector<KitLabel*> revisionValues_;
};
