#pragma once

// The first card of a project's page: its state, billing steps, progress against the
// quote, time and money so far, and its actions. It keeps no state and writes nothing
// itself; every action goes through the model.

#include "model/menu_entry.h"
#include "model/stats_types.h"
#include "ui/project/head_figures.h"

#include <QPointer>
#include <QWidget>

class AppModel;
class BillingTrail;
class KitLabel;
class PaintArea;
class PhaseChips;
class ProgressRing;
class PulseDot;
class QHBoxLayout;
class ShadowLayer;
class StatCard;
class Tag;

class ProjectHeadCard : public QWidget {
    Q_OBJECT
  public:
    ProjectHeadCard(AppModel* model, const StatsProjectData& d, QWidget* parent = nullptr);

    void setData(const StatsProjectData& d);
    const HeadFigures& figures() const { return f_; }

    // Pieces (tests).
    BillingTrail* trail() const { return trail_; }
    ProgressRing* ring() const { return ring_; }
    StatCard* totalTile() const { return totalTile_; }
    StatCard* moneyTile() const { return moneyTile_; }
    PhaseChips* chips() const { return chips_; }
    QWidget* ringContent() const { return ringContent_; }
    KitLabel* bigFigure() const { return big_; }
    KitLabel* statusLine() const { return status_; }
    KitLabel* hintLine() const { return hint_; }
    KitLabel* subLine() const { return sub_; }
    // The menu the "More" button pops up.
    std::vector<MenuEntry> moreMenu() const;
    void reopen();

  private:
    void sync();
    void syncRingContent(const HeadFigures* before);

    QPointer<AppModel> model_;
    StatsProjectData d_;
    HeadFigures f_;
    bool synced_ = false;  // f_ holds what the widgets show
    double ringSet_ = 0;   // the fraction the ring was last given
    bool quoted_ = false;  // the idle ring's text is in the colour of a quote
    std::optional<HeadFigures::State> contentState_;

    PaintArea* pill_ = nullptr;
    PulseDot* pulse_ = nullptr;
    QHBoxLayout* topRow_ = nullptr;
    BillingTrail* trail_ = nullptr;
    KitLabel* name_ = nullptr;
    Tag* client_ = nullptr;
    KitLabel* sub_ = nullptr;
    ProgressRing* ring_ = nullptr;
    ShadowLayer* glow_ = nullptr;
    QWidget* ringContent_ = nullptr;
    KitLabel* big_ = nullptr;
    KitLabel* status_ = nullptr;
    KitLabel* hint_ = nullptr;
    StatCard* totalTile_ = nullptr;
    StatCard* moneyTile_ = nullptr;
    PhaseChips* chips_ = nullptr;
};
