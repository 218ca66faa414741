#pragma once

// The card of one project in the tracker page's list: time, money and billing state for the
// chosen period; hovering reveals details and buttons, a click expands it (costs, revisions,
// hand-added entries), a double click opens the project in Stats, a right click its menu.
// The page keeps one card per project name and hands it a fresh row on every sync.

#include "model/menu_entry.h"
#include "model/model_types.h"
#include "store/records.h"

#include <QColor>

#include <QWidget>

class AdminList;
class AnimatedValue;
class AppModel;
class BillingPill;
class BillingTrail;
class CategoryBar;
class CategoryLegend;
class CostList;
class IconButton;
class KitLabel;
class PhaseChips;
class PulseDot;
class RevisionList;
class SoftReveal;
class SymbolView;
class Tag;
class QVBoxLayout;
class QVariantAnimation;

// The card's own right-click menu.
std::vector<MenuEntry> projectCardMenu(AppModel& model, const QString& project, bool completed);
// Whether two clicks `seconds` apart make a double click.
bool isDoubleClick(double seconds);

class ProjectCard : public QWidget {
public:
    ProjectCard(AppModel* model, const ProjectRow& row, QWidget* parent = nullptr);

    void setRow(const ProjectRow& row);
    void sync();
    const ProjectRow& row() const { return row_; }
    bool hovering() const { return hovering_; }
    void setHovering(bool on);
    // Runs the click rule (tests).
    void clicked();
    bool expanded() const;

    // What is shown (tests).
    QString totalText() const;
    QString badgeText() const;
    QString editedText() const;
    QString clientText() const;
    QString earnedText() const;
    bool detailsShown() const;
    bool isDoneLook() const;
    // The hover progress now (0 resting … 1 hovered, eased over 0.18 s) and how far the card
    // is lifted by it, in points (open cards only).
    double hoverProgress() const;
    double liftOffset() const;
    // The expanded section's transition holder, while there is one.
    SoftReveal* expandedReveal() const { return reveal_; }
    IconButton* removeButton() const { return removeSession_; }
    IconButton* notesButton() const { return notes_; }
    RevisionList* revisionList() const { return revisions_; }
    AdminList* adminList() const { return admin_; }
    CostList* costList() const { return costList_; }
    PhaseChips* phaseChips() const { return phases_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Everything a closed card shows is derived from these; an unchanged set skips the sync.
    struct Inputs {
        bool noted = false, counting = false, grouped = false, demo = false, hovering = false;
        QColor live;
        double longest = 0;
        Period period = Period::today;
        qint64 minute = 0;
        std::optional<ProjectInfo> info;
        bool retainer = false;
        QString moneyStyle;  // the style the money texts were written in
        bool operator==(const Inputs&) const = default;
    };
    Inputs inputs() const;

    void syncExpanded();
    void applyHover();
    void fadeDetails(bool on);
    void syncCostList(QVBoxLayout* col);
    std::optional<QString> computeEarned() const;

    AppModel* model_;
    ProjectRow row_;
    bool hovering_ = false;
    AnimatedValue* hover_ = nullptr;
    int liftShown_ = 0;
    double lastClick_ = -1e18;
    QPointF pressAt_;
    bool pressed_ = false;
    std::optional<Inputs> shown_;

    QVBoxLayout* layout_ = nullptr;
    QWidget* openTop_ = nullptr;
    PulseDot* dot_ = nullptr;
    KitLabel* name_ = nullptr;
    SymbolView* noteMark_ = nullptr;
    Tag* newTag_ = nullptr;
    KitLabel* total_ = nullptr;
    CategoryBar* bar_ = nullptr;
    CategoryLegend* legend_ = nullptr;
    PhaseChips* phases_ = nullptr;
    QWidget* details_ = nullptr;
    QWidget* detailsInner_ = nullptr;
    std::optional<bool> detailsOn_;
    QVariantAnimation* detailsFade_ = nullptr;
    Tag* client_ = nullptr;
    KitLabel* badge_ = nullptr;
    KitLabel* edited_ = nullptr;
    IconButton* removeSession_ = nullptr;
    IconButton* notes_ = nullptr;

    QWidget* doneTop_ = nullptr;
    KitLabel* doneName_ = nullptr;
    SymbolView* doneNote_ = nullptr;
    QWidget* billingBox_ = nullptr;
    BillingPill* billingPill_ = nullptr;
    BillingTrail* billingTrail_ = nullptr;
    KitLabel* doneTotal_ = nullptr;
    KitLabel* earned_ = nullptr;
    bool earnedShown_ = false;

    SoftReveal* reveal_ = nullptr;
    QWidget* expandedBox_ = nullptr;
    CostList* costList_ = nullptr;
    bool costActions_ = false;  // whether costList_ was made with the extras' actions
    RevisionList* revisions_ = nullptr;
    AdminList* admin_ = nullptr;
};
