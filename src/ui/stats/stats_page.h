#pragma once

// The Stats page: the heading with the week or month switch, the period row, and a
// scrolling column of cards built from the model's stats snapshot. While a project
// opened from here is shown, the project's page takes the whole area.
//
// The page makes its parts once and updates them in place when the snapshot or its own
// state changed (never on the model's other per-second changes); list rows are kept by
// identity (client id, project name), so hover, an open tooltip and a click in progress
// survive the model's refreshes, and only rows that appeared or went are made or deleted.
// A change of period cross-fades the period row and the cards; the waiting list and the
// projects past the fifth come and go with the soft reveal.

#include "model/stats_types.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class AppModel;
class BarChart;
class CardBackground;
class DonutChart;
class Eyebrow;
class HeaderButton;
class IconButton;
class KitLabel;
class KpiCard;
class PageScroll;
class PaintArea;
class PhaseChips;
class ProjectPage;
class ProjectStatRow;
class QVBoxLayout;
class SegmentedWell;
class SmallCard;
class SoftReveal;

class StatsPage : public QWidget {
    Q_OBJECT
public:
    explicit StatsPage(AppModel* model, QWidget* parent = nullptr);
    ~StatsPage() override;

    // Re-reads the model now (the page does this by itself after the model changes).
    void sync();

    bool waitingOpen() const { return waitingOpen_; }
    bool allProjects() const { return allProjects_; }
    void toggleWaiting();
    void toggleAllProjects();
    void stepBack();
    void stepForward();
    void goToNow();
    void pickMode(StatsMode mode);
    bool nextEnabled() const;

    // The parts shown now (tests); none when absent.
    SegmentedWell* modeSwitch() const { return modes_; }
    SegmentedWell* chartSwitch() const;
    BarChart* chart() const;
    ProjectPage* projectPage() const { return project_; }
    QWidget* periodRow() const;
    QWidget* findPart(const QString& name) const;
    std::vector<ProjectStatRow*> projectRows() const;
    // The holder of the projects past the fifth, and the waiting list's (tests).
    SoftReveal* moreReveal() const { return moreReveal_; }
    SoftReveal* waitingReveal() const { return waitingReveal_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    class ClientRow;
    class WaitingRow;
    class WaitingGroup;

    struct Shown {
        StatsSnapshot snapshot;
        StatsMode mode;
        int offset;
        bool money;
        bool waitingOpen;
        bool allProjects;
        QString moneyStyle;  // the style the money texts were written in
        double now;          // the waiting rows say how long ago
    };

    bool shows(const QWidget* part) const;
    // Lays a snapshot of the period row and the cards over them that fades out while the
    // next period shows underneath.
    void fadePeriod();
    void openProject(const QString& name);

    void buildParts();
    QWidget* buildNav();
    QWidget* buildWaiting();
    QWidget* buildChart();
    QWidget* buildTopClients();
    QWidget* buildTimeSplit();
    QWidget* buildProjects();

    void present(const StatsSnapshot& s);
    void updateNav(const StatsSnapshot& s);
    void updateWaiting(const StatsSnapshot& s);
    void updateTopClients(const StatsSnapshot& s);
    void updateTimeSplit(const StatsSnapshot& s);
    void updateProjects(const StatsSnapshot& s);

    QPointer<AppModel> model_;
    bool waitingOpen_ = false;
    bool allProjects_ = false;
    bool toggling_ = false;  // the list's reveal is run by the toggle itself
    std::optional<Shown> shown_;

    QWidget* ordinary_ = nullptr;
    SegmentedWell* modes_ = nullptr;
    QWidget* body_ = nullptr;  // the period row and the scrolling cards
    QWidget* blank_ = nullptr;  // holds the place before the first snapshot
    QPointer<QWidget> fade_;

    QWidget* nav_ = nullptr;
    KitLabel* title_ = nullptr;
    KitLabel* subtitle_ = nullptr;
    HeaderButton* now_ = nullptr;
    IconButton* next_ = nullptr;

    PageScroll* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    KpiCard* hours_ = nullptr;
    KpiCard* earned_ = nullptr;
    SmallCard* inPost_ = nullptr;
    SmallCard* projectCount_ = nullptr;
    SmallCard* filming_ = nullptr;

    QWidget* waitingBlock_ = nullptr;
    PaintArea* waitingCard_ = nullptr;
    KitLabel* waitingLabel_ = nullptr;
    QWidget* chevron_ = nullptr;
    KitLabel* waitingAmount_ = nullptr;
    KitLabel* waitingDetail_ = nullptr;
    bool overdue_ = false;
    SoftReveal* waitingReveal_ = nullptr;
    WaitingGroup* invoiced_ = nullptr;
    WaitingGroup* finished_ = nullptr;

    Eyebrow* chartTitle_ = nullptr;
    SegmentedWell* chartKind_ = nullptr;
    BarChart* chart_ = nullptr;

    QWidget* pair_ = nullptr;
    CardBackground* topClients_ = nullptr;
    KitLabel* noClients_ = nullptr;
    QVBoxLayout* clientBox_ = nullptr;
    std::vector<ClientRow*> clientRows_;
    CardBackground* timeSplit_ = nullptr;
    DonutChart* donut_ = nullptr;
    std::array<QWidget*, 4> legend_{};
    std::array<KitLabel*, 4> legendText_{};
    std::array<Category, 4> legendCats_{};
    PhaseChips* phases_ = nullptr;

    CardBackground* projectList_ = nullptr;
    Eyebrow* projectsTitle_ = nullptr;
    KitLabel* nothing_ = nullptr;
    QVBoxLayout* topRows_ = nullptr;
    QVBoxLayout* moreRows_ = nullptr;
    SoftReveal* moreReveal_ = nullptr;
    std::vector<ProjectStatRow*> rows_;
    PaintArea* showMore_ = nullptr;
    KitLabel* showMoreText_ = nullptr;

    ProjectPage* project_ = nullptr;
};
