#pragma once

// The short animation of the tour's calendar step: an imitation pointer glides onto an empty
// band of the week grid, right-clicks, picks "Add Filming here…" from an imitation menu, and
// a filming entry is really added to the demo data; then "Play again" takes it away and
// replays. It fills the overlay and places its parts relative to the band.

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class AnimatedValue;
class AppModel;
class PressStyle;

class CalendarAddDemo : public QWidget {
    Q_OBJECT
  public:
    // Runs `work` on the main queue after `seconds`.
    using Scheduler = std::function<void(double seconds, std::function<void()> work)>;
    // What the demo asks of the tour; empty members go to the model's tour operations.
    struct Actions {
        std::function<void()> add;
        std::function<void(bool refreshing)> remove;
    };

    // Starts playing at once. `slot` is the band in this widget's coordinates.
    CalendarAddDemo(AppModel* model, const QRectF& slot, QWidget* parent = nullptr, Scheduler scheduler = {},
                    Actions actions = {});
    ~CalendarAddDemo() override;

    // The scheduler of demos made without one (tests replace it; empty = a main-queue timer).
    static Scheduler& defaultScheduler();

    void setSlot(const QRectF& slot);
    QRectF slot() const { return slot_; }
    // The tip T: centred in the band, 14 below its top.
    QPointF tip() const;
    // The menu's header: the add day (or now) plus 10 hours, "EEE d MMM · HH:mm", upper case.
    static QString header(std::optional<double> addDay, double now);

    // State as shown (tests).
    int run() const { return run_; }
    QPointF cursor() const;
    bool cursorShown() const { return showCursor_; }
    bool menuShown() const { return showMenu_; }
    std::optional<int> picked() const { return picked_; }
    bool pulse() const { return pulse_; }
    bool done() const { return done_; }
    // The opacity "Play again" is drawn at (it fades in when the playing ends).
    double playAgainOpacity() const;
    PressStyle* playAgainButton() const { return again_; }
    QRectF menuRect() const;
    // Where the pointer goes to pick "Add Filming here…" in the menu.
    QPointF pickPoint() const;

    // "Play again": takes the entry away and plays once more.
    void playAgain();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void play();
    void after(double seconds, int run, std::function<void()> action);
    void setDone(bool done);
    void placeButton();

    AppModel* model_;
    QRectF slot_;
    Scheduler scheduler_;
    Actions actions_;
    int run_ = 0;
    bool showCursor_ = false;
    bool showMenu_ = false;
    std::optional<int> picked_;
    bool pulse_ = false;
    bool done_ = false;
    AnimatedValue* cx_ = nullptr;
    AnimatedValue* cy_ = nullptr;
    AnimatedValue* cursorOpacity_ = nullptr;
    AnimatedValue* menuOpacity_ = nullptr;
    AnimatedValue* pulseT_ = nullptr;
    AnimatedValue* doneOpacity_ = nullptr;
    PressStyle* again_ = nullptr;
};
