#pragma once

// The first card of the tracker page: what the tracker is doing right now. The state pill,
// the live project with its client and revision, today's clock in the budget ring with the
// pause or reopen button, the budget and cost lines, the two stat tiles, today's split by
// task and the buttons to add time, open the project's menus and switch window modes.

#include "ui/kit/card_background.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppModel;
class BillingTrail;
class CategoryBar;
class CategoryLegend;
class ColorTween;
class DoneButton;
class Eyebrow;
class IconButton;
class KitLabel;
class PauseButton;
class PillButton;
class ProgressRing;
class PulseDot;
class StatCard;
class SyncQueue;
class Tag;
class WrapText;

class LiveCard : public CardBackground {
public:
    static constexpr double statCardWidth = 160;

    explicit LiveCard(AppModel* model, QWidget* parent = nullptr);
    ~LiveCard() override;

    void sync();

    // What is shown (tests and screenshots).
    QString stateText() const;
    // The state pill and its label (tests).
    QWidget* statePill() const { return pill_; }
    KitLabel* stateLabel() const { return pillText_; }
    QString titleText() const;
    QString subtitleText() const;  // revision line, empty when hidden
    QString clientText() const;    // empty without a client tag
    QString clockText() const;     // empty without a project
    QString secondLine() const;    // empty when hidden
    QString costLine() const;      // empty when hidden
    QString messageText() const;   // empty when hidden
    QString bottomText() const;    // the completed note, empty otherwise
    QString todayLegendText() const;
    bool hasTimerRow() const;
    bool hasAddButtons() const;
    bool hasTrackAgain() const;
    bool ringShowsDone() const;
    StatCard* timeTile() const { return timeTile_; }
    StatCard* moneyTile() const;
    PauseButton* pauseButton() const { return pause_; }
    DoneButton* doneButton() const { return done_; }
    PillButton* trackAgainButton() const { return trackAgain_; }
    IconButton* pinButton() const { return pin_; }
    IconButton* miniButton() const { return miniBtn_; }
    IconButton* menubarButton() const { return menubar_; }
    BillingTrail* trail() const { return trail_; }
    ProgressRing* ring() const { return ring_; }
    // The colours the pill, the budget line and the money tile move to (each eases there).
    QColor pillColor() const;
    QColor secondLineColor() const;
    QColor moneyTileColor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeRing();
    // money(amount), formatted again only for an amount, currency or locale it has not
    // formatted lately (the card shows a handful of amounts, most of them unchanged).
    QString moneyText(double amount);
    void syncMotion(const QColor& live, const QColor& second, bool budgetOver, const QColor& tile, bool tileOver,
                    bool tileValueColoured);

    AppModel* model_;
    bool synced_ = false;
    std::unique_ptr<ColorTween> pillTween_, secondTween_, tileTween_;
    std::optional<bool> budgetOver_, tileOver_;
    bool tileValueColoured_ = false;
    SyncQueue* queue_ = nullptr;
    QString project_;  // the live project as of the last sync
    struct MoneyText {
        double amount;
        QString code, locale, text;
    };
    std::vector<MoneyText> moneyTexts_;  // newest last

    QWidget* pill_ = nullptr;
    PulseDot* pillDot_ = nullptr;
    KitLabel* pillText_ = nullptr;
    BillingTrail* trail_ = nullptr;
    IconButton* pin_ = nullptr;
    IconButton* menubar_ = nullptr;
    IconButton* miniBtn_ = nullptr;

    Eyebrow* eyebrow_ = nullptr;
    KitLabel* title_ = nullptr;
    QWidget* subtitleRow_ = nullptr;
    Tag* client_ = nullptr;
    KitLabel* revision_ = nullptr;

    QWidget* timerRow_ = nullptr;
    QWidget* ringSpot_ = nullptr;
    ProgressRing* ring_ = nullptr;
    PauseButton* pause_ = nullptr;
    DoneButton* done_ = nullptr;
    KitLabel* clock_ = nullptr;
    KitLabel* second_ = nullptr;
    KitLabel* cost_ = nullptr;
    StatCard* timeTile_ = nullptr;
    StatCard* moneyTile_ = nullptr;
    StatCard* retainerTile_ = nullptr;

    WrapText* message_ = nullptr;
    KitLabel* completedNote_ = nullptr;
    PillButton* trackAgain_ = nullptr;
    QWidget* todayBox_ = nullptr;
    CategoryBar* todayBar_ = nullptr;
    CategoryLegend* legend_ = nullptr;
    QWidget* nothingYet_ = nullptr;
    QWidget* addRow_ = nullptr;
};
