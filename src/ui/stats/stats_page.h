#pragma once

// The Stats page: the heading with the week or month switch, the period row, and a
// scrolling column of cards built from the model's stats snapshot. While a project
// opened from here is shown, the project's page takes the whole area. The page rebuilds
// its cards only when the snapshot or its own state changed, never on the model's other
// per-second changes; the snapshot itself is rebuilt by the model while this page shows.

#include "model/stats_types.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;
class BarChart;
class PageScroll;
class ProjectPage;
class ProjectStatRow;
class QVBoxLayout;
class SegmentedWell;

class StatsPage : public QWidget {
    Q_OBJECT
public:
    explicit StatsPage(AppModel* model, QWidget* parent = nullptr);

    // Re-reads the model now (the page does this by itself after the model changes).
    void sync();

    bool waitingOpen() const { return waitingOpen_; }
    bool allProjects() const { return allProjects_; }
    void toggleWaiting();
    void toggleAllProjects();

    // The parts shown now (tests); none when absent.
    SegmentedWell* modeSwitch() const { return modes_; }
    SegmentedWell* chartSwitch() const { return chartKind_; }
    BarChart* chart() const { return chart_; }
    ProjectPage* projectPage() const { return project_; }
    QWidget* periodRow() const { return nav_; }
    QWidget* findPart(const QString& name) const;
    std::vector<ProjectStatRow*> projectRows() const;
    void stepBack();
    void stepForward();
    void goToNow();
    bool nextEnabled() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Shown {
        StatsSnapshot snapshot;
        StatsMode mode;
        int offset;
        bool money;
        bool waitingOpen;
        bool allProjects;
        QString moneyStyle;  // the style the money texts were written in
        bool operator==(const Shown&) const = default;
    };

    void scheduleSync();
    void build(const StatsSnapshot& s);
    QWidget* periodNav(const StatsSnapshot& s);
    QWidget* chartCard(const StatsSnapshot& s);
    QWidget* topClients(const StatsSnapshot& s);
    QWidget* timeSplit(const StatsSnapshot& s);
    QWidget* waitingBlock(const StatsSnapshot& s);
    QWidget* waitingGroup(const QString& title, const std::vector<WaitingProject>& list, QColor color,
                          const QString& verb);
    QWidget* projectList(const StatsSnapshot& s);

    QPointer<AppModel> model_;
    bool syncQueued_ = false;
    bool waitingOpen_ = false;
    bool allProjects_ = false;
    std::optional<Shown> shown_;

    QWidget* ordinary_ = nullptr;
    SegmentedWell* modes_ = nullptr;
    QVBoxLayout* body_ = nullptr;  // the period row and the scrolling cards
    QWidget* nav_ = nullptr;
    PageScroll* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
    SegmentedWell* chartKind_ = nullptr;
    BarChart* chart_ = nullptr;
    QWidget* nextButton_ = nullptr;
    ProjectPage* project_ = nullptr;
};
