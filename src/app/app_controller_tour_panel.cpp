#include "app/app_controller.h"
#include "app/main_window.h"
#include "app/menu_bar_popover.h"
#include "app/mini_panel.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "onboarding/tour_bubble.h"
#include "platform/window_hints.h"
#include "onboarding/tour_overlay.h"
#include "onboarding/tour_panel_view.h"
#include "onboarding/tour_steps.h"
#include "ui/main/main_view.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cmath>

// The borderless panel that holds the tour's bubble beside the main window or under the tray item.

namespace {

// The main window's content lays the tour's overlay over itself while a step shows.
const bool overlayInstalled = [] {
    MainView::setTourOverlayFactory(
        [](AppModel* model, QWidget* parent) { return new TourOverlay(model, parent); });
    return true;
}();

// The bubble's rounded corners.
constexpr double bubbleRadius = 16;

// The panel window: transparent, frameless, above other windows, shown without taking the
// focus. It remembers the placement it was last shown for, and while it sits beside the main
// window it follows that window's moves.
class TourPanelWindow : public QWidget {
  public:
    // Owned by the main window (when there is one), yet a window of its own: not a tool window
    // of it, whose keys Qt would share with the main window (Return there and here at once
    // presses neither).
    TourPanelWindow(AppModel* model, QWidget* owner, std::function<void()> replace)
        : QWidget(owner,
                  Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
          replace_(std::move(replace)) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Closing it (at the end of a tour) also lets it go.
        setAttribute(Qt::WA_DeleteOnClose);
        setAutoFillBackground(false);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        view_ = new TourPanelView(model);
        box->addWidget(view_);
        setGeometry(-10000, -10000, 400, 260);
        followCompositor(this, [this](bool composited) {
            composited_ = composited;
            reshape();
            update();
        });
    }

    // Without a compositor the clear room around the bubble (its shadow's, the arrow's) would
    // show black: the window then takes the shape of the arrow, the bubble and the example, drawn
    // opaque.
    void reshape() {
        if (composited_) {
            clearMask();
            return;
        }
        if (QLayout* layout = this->layout()) layout->activate();
        const QRegion shape = opaqueShape();
        if (shape.isEmpty())
            clearMask();
        else
            setMask(shape);
    }
    QRegion opaqueShape() const {
        QRegion shape;
        if (!view_) return shape;
        auto rectOf = [this](const QWidget* w) { return QRect(w->mapTo(this, QPoint()), w->size()); };
        if (const QWidget* bubble = view_->bubble(); bubble && bubble->isVisibleTo(this)) {
            const QRect r = rectOf(bubble);
            shape += roundedShape(r.size(), bubbleRadius).translated(r.topLeft());
        }
        if (const QWidget* example = view_->example(); example && example->isVisibleTo(this))
            shape += rectOf(example);
        if (const std::optional<double> x = view_->arrowX()) {
            const QPoint at = view_->mapTo(this, QPoint(int(std::lround(*x)), 6));
            shape += QRegion(QPolygon({at, at + QPoint(9, 10), at + QPoint(-9, 10)}));
        }
        return shape;
    }
    bool composited() const { return composited_; }

    TourPanelView* view() const { return view_; }
    std::optional<TourPlacement> placement;

    // Follows `window` (none: stops following).
    void follow(QWidget* window) {
        if (followed_ == window) return;
        if (followed_) followed_->removeEventFilter(this);
        followed_ = window;
        if (followed_) followed_->installEventFilter(this);
    }
    bool following() const { return followed_ != nullptr; }

  protected:
    void showEvent(QShowEvent* event) override {
        WindowHints::floatAlone(windowHandle());
        QWidget::showEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        if (composited_) return;
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Theme::panel());
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        reshape();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == followed_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
            isVisible() && replace_)
            replace_();
        return QWidget::eventFilter(watched, event);
    }

  private:
    TourPanelView* view_ = nullptr;
    bool composited_ = true;
    QPointer<QWidget> followed_;
    std::function<void()> replace_;
};

TourPanelWindow* panelOf(const QPointer<QWidget>& w) {
    return dynamic_cast<TourPanelWindow*>(w.data());
}

void takeOff(TourPanelWindow* panel) {
    if (!panel) return;
    panel->follow(nullptr);
    panel->hide();
}

void closeTourPanel(AppController& c) {
    c.hideTourPanel();
    if (c.tourPanel) {
        c.tourPanel->close();
        c.tourPanel->deleteLater();
    }
    c.tourPanel = nullptr;
}

// Places the panel for the placement it was last shown for (after its delay).
void placeTourPanelNow(AppController& c) {
    TourPanelWindow* panel = panelOf(c.tourPanel);
    if (!panel || !panel->view() || !c.window || !panel->placement) return;
    AppModel& m = c.model();

    QScreen* screen = c.window->screen() ? c.window->screen() : QGuiApplication::primaryScreen();
    TourPanelPlaceInput in;
    in.placement = *panel->placement;
    in.window = QRectF(c.window->frameGeometry());
    in.visible = screen ? QRectF(screen->availableGeometry()) : in.window;
    panel->view()->sync();
    if (QLayout* layout = panel->layout()) layout->activate();
    panel->adjustSize();
    in.size = QSizeF(panel->sizeHint());
    if (in.placement == TourPlacement::statusItem) {
        if (c.menuPanel && c.menuPanel->isVisible()) in.popover = QRectF(c.menuPanel->frameGeometry());
        if (auto b = c.statusItemGeometry()) in.button = QRectF(*b);
    }
    const std::optional<TourPanelPlace> spot = placeTourPanel(in);
    if (!spot) {
        // No room beside the window: the bubble stays inside it.
        c.hideTourPanel();
        return;
    }
    panel->follow(spot->attached ? c.window.data() : nullptr);
    m.setTourArrowX(spot->arrowX);
    m.setTourOutside(true);
    panel->setGeometry(spot->frame.toRect());
    panel->reshape();
    panel->show();
    panel->raise();
    // Beside the popover the bubble takes the keyboard, so that Return moves on.
    if (in.placement == TourPlacement::statusItem) panel->activateWindow();
}

}  // namespace

void AppController::updateTourPanel() {
    AppModel& m = model();
    const int count = int(Tour::steps().size());
    const std::optional<int> step = m.tourStep();
    if (!m.demo() || !step || *step < 0 || *step >= count) {
        closeTourPanel(*this);
        return;
    }
    const TourPlacement p = Tour::steps()[size_t(*step)].placement;
    if (p != TourPlacement::besideWindow && p != TourPlacement::statusItem) {
        hideTourPanel();
        closeMenuPanel();
        return;
    }
    if (p == TourPlacement::statusItem) {
        if (!(menuPanel && menuPanel->isVisible())) toggleMenuPanel();
    } else {
        closeMenuPanel();
    }
    if (!panelOf(tourPanel)) {
        const QPointer<AppController> self(this);
        tourPanel = new TourPanelWindow(&m, window, [self] {
            if (self) placeTourPanelNow(*self);
        });
    }
    TourPanelWindow* panel = panelOf(tourPanel);
    if (panel->isVisible() && panel->placement != p) takeOff(panel);
    panel->placement = p;
    const QPointer<AppController> self(this);
    QTimer::singleShot(p == TourPlacement::statusItem ? 300 : 0, this, [self] {
        if (self) placeTourPanelNow(*self);
    });
}

void AppController::hideTourPanel() {
    if (model_) {
        model_->setTourOutside(false);
        model_->setTourArrowX(std::nullopt);
    }
    if (TourPanelWindow* panel = panelOf(tourPanel)) {
        panel->placement.reset();
        takeOff(panel);
    } else if (tourPanel) {
        tourPanel->hide();
    }
}
