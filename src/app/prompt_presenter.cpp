#include "app/prompt_presenter.h"

#include "app/main_window.h"
#include "app/mini_panel.h"
#include "foundation/theme.h"
#include "platform/window_hints.h"
#include "ui/kit/sheet_scaffold.h"
#include "ui/kit/kit_fonts.h"

#include <QCloseEvent>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {
// Set on a prompt while it waits for its turn.
constexpr char waitingProperty[] = "tarnvelleWaitsInTurn";
}  // namespace

// The reason a save was refused, in the error colour on a faint tint of it, above a hairline.
class ProblemLine : public QWidget {
public:
    explicit ProblemLine(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        hide();
    }
    void setText(const QString& text) {
        text_ = text;
        setAccessibleName(text);
        update();
    }
    const QString& text() const { return text_; }
    QSize sizeHint() const override { return {200, 30}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor tint = Theme::error();
        tint.setAlphaF(0.12);
        p.fillRect(rect(), tint);
        p.fillRect(QRect(0, 0, width(), 1), Theme::border());
        p.setFont(KitFont::font(12, QFont::DemiBold));
        p.setPen(Theme::error());
        p.drawText(rect().adjusted(14, 1, -14, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
};

PromptPanel::PromptPanel(const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    problem_ = new ProblemLine(this);
    layout->addWidget(problem_);
    resize(initialWidth, initialHeight);
}

PromptPanel::~PromptPanel() = default;

void PromptPanel::setContentView(QWidget* content) {
    if (content_ == content) return;
    if (content_) {
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content_) {
        content_->setParent(this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, content_);
    }
}

void PromptPanel::setFixedContentSize(const QSize& size) {
    contentSize_ = size;
    QSize whole = size;
    if (!problem_->isHidden()) whole.rheight() += problem_->sizeHint().height();
    setMinimumSize(whole);
    setMaximumSize(whole);
    resize(whole);
}

void PromptPanel::setProblem(const QString& text) {
    problem_->setText(text);
    problem_->setVisible(!text.isEmpty());
    if (contentSize_.isValid()) setFixedContentSize(contentSize_);
}

QString PromptPanel::problem() const { return problem_->isHidden() ? QString() : problem_->text(); }

void PromptPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::nsBG());
}

void PromptPanel::showEvent(QShowEvent* event) {
    // A fixed-size dialog of its own, transient for no (hidden) window of the application, so
    // that every window manager shows it, above the others and with a close button alone.
    WindowHints::fixedDialog(windowHandle());
    // Prompts can appear over a full-screen Resolve on whichever workspace it is.
    joinAllWorkspaces(this);
    QWidget::showEvent(event);
}

void PromptPanel::onceFramed(std::function<void(PromptPanel*)> handler) { framed_ = std::move(handler); }

void PromptPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The first move with a decoration around the window: the window manager has framed it.
    if (framed_ && frameGeometry() != geometry()) {
        auto handler = std::move(framed_);
        framed_ = nullptr;
        handler(this);
    }
}

void PromptPanel::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!event->isAccepted()) return;
    // A prompt closed (or replaced) while it waited for its turn never shows.
    setProperty(waitingProperty, false);
    emit closed();
}

namespace PromptPresenter {

QSize contentSize(QWidget* content) {
    if (!content) return fallbackSize;
    if (QLayout* layout = content->layout()) layout->activate();
    // The hint of a laid-out view; a view without a layout reports its fixed or minimum size.
    QSize size = content->sizeHint().expandedTo(content->minimumSize());
    if (!size.isValid() || size.width() < minimumSide || size.height() < minimumSide)
        return fallbackSize;
    return size;
}

QPoint origin(const QRect& visible, const QSize& frame) {
    // Qt's y axis points down: raising the panel means a smaller y.
    const double midX = visible.x() + visible.width() * 0.5;
    const double midY = visible.y() + visible.height() * 0.5;
    const double left = midX - frame.width() * 0.5;
    const double top = midY - frame.height() * 0.5 - visible.height() * 0.08;
    QPoint corner(static_cast<int>(std::round(left)), static_cast<int>(std::round(top)));
    if (visible.isEmpty()) return corner;
    // A frame as tall as the screen (a sheet that scrolls) is raised no further than its top.
    corner.setY(std::max(corner.y(), visible.top()));
    if (corner.y() + frame.height() > visible.top() + visible.height())
        corner.setY(std::max(visible.top(), visible.top() + visible.height() - frame.height()));
    corner.setX(std::max(corner.x(), visible.left()));
    return corner;
}

QRect visibleArea(const QScreen* screen) {
    if (!screen) return {};
    if (availableGeometryForTesting) return availableGeometryForTesting(screen->geometry());
    return screen->availableGeometry();
}

}  // namespace PromptPresenter

// ---- the controller's side: the recipe's shared steps and the presenter ----

#include "app/app_controller.h"
#include "app/main_window.h"
#include "model/app_model.h"
#include "app/mini_panel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <memory>

PromptPanel* AppController::makePanel(QPointer<PromptPanel>& slot, const QString& title) {
    if (PromptPanel* old = slot.data()) {
        slot = nullptr;
        old->close();
        old->deleteLater();
    }
    auto* panel = new PromptPanel(title);
    slot = panel;
    return panel;
}

bool AppController::bringToFront(const QPointer<PromptPanel>& slot) {
    PromptPanel* panel = slot.data();
    if (!panel) return false;
    activateIgnoringOtherApps();
    panel->show();
    panel->raise();
    panel->activateWindow();
    return true;
}

void AppController::closePanel(PromptPanel* panel) {
    if (panel) panel->close();
}

QWidget* AppController::fixedHosting(QWidget* view) {
    if (!view) return nullptr;
    if (QLayout* layout = view->layout()) layout->activate();
    view->resize(view->sizeHint());
    view->move(0, 0);
    return view;
}

bool AppController::refusedIn(PromptPanel* panel, Store::WriteProblem problem) {
    if (problem == Store::WriteProblem::none) {
        if (panel) panel->setProblem(QString());
        return false;
    }
    if (panel) panel->setProblem(Store::problemText(problem));
    model().refresh();
    return true;
}

namespace {

// The window manager's decoration around a window (title bar and borders); empty until the
// window has been shown once.
QMargins decoration(const QWidget* w) {
    if (!w) return {};
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

}  // namespace

void AppController::fitToContent(PromptPanel* panel) {
    if (!panel) return;
    QWidget* content = panel->contentView();
    SheetScaffold* sheet = qobject_cast<SheetScaffold*>(content);
    if (!sheet && content) sheet = content->findChild<SheetScaffold*>();
    if (sheet) {
        // A sheet taller than the screen scrolls its sections: the panel, title bar included,
        // stays inside the screen's visible area.
        QScreen* screen = panel->isVisible() && panel->screen() ? panel->screen() : presentationScreen();
        QMargins frame = decoration(panel);
        if (frame.isNull()) frame = decoration(window);
        const QRect visible = PromptPresenter::visibleArea(screen);
        if (!visible.isEmpty()) {
            if (QLayout* layout = content->layout()) layout->activate();
            const int around = content->sizeHint().height() - sheet->sizeHint().height();
            sheet->setHeightLimit(visible.height() - frame.top() - frame.bottom() - std::max(around, 0));
        }
    }
    panel->setFixedContentSize(PromptPresenter::contentSize(content));
}

QScreen* AppController::presentationScreen() const {
    if (window && window->isVisible() && window->screen()) return window->screen();
    if (mini && mini->isVisible() && mini->screen()) return mini->screen();
    if (const std::optional<QRect> item = statusItemGeometry())
        if (QScreen* screen = QGuiApplication::screenAt(item->center())) return screen;
    return QGuiApplication::primaryScreen();
}

void AppController::present(PromptPanel* panel) {
    if (!panel) return;
    fitToContent(panel);
    QPointer<QScreen> screen = presentationScreen();
    // The panel is placed by its whole frame, title bar included. Before it first shows, the
    // window manager is asked what its decoration will be; where none answers, that of the main
    // window stands in, and the panel is placed again once the window manager has framed it.
    auto place = [screen](PromptPanel* p, const QMargins& frame, bool beforeFramed = false) {
        if (!screen) return;
        const QSize outer = p->size().grownBy(frame);
        const QPoint corner = PromptPresenter::origin(PromptPresenter::visibleArea(screen), outer);
        // A window made but not framed yet is placed by its own corner; its frame goes around it.
        QWindow* handle = p->windowHandle();
        if (beforeFramed && handle && decoration(p).isNull())
            handle->setPosition(corner + QPoint(frame.left(), frame.top()));
        else
            p->move(corner);
    };
    QMargins frame = decoration(panel);
    bool asked = false;
    if (frame.isNull() && QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Asked of the window manager before the panel maps: moving it once framed would leave
        // the strip it uncovers unpainted under a window manager that does not composite.
        panel->winId();
        WindowHints::fixedDialog(panel->windowHandle());
        frame = WindowHints::frameExtents(panel->windowHandle());
        asked = !frame.isNull();
    }
    if (frame.isNull()) frame = decoration(window);
    place(panel, frame, asked);
    if (decoration(panel).isNull()) {
        const QMargins guessed = frame;
        QPointer<AppController> self(this);
        panel->onceFramed([self, place, guessed](PromptPanel* p) {
            if (decoration(p) == guessed) return;
            // The real title bar may leave less room for a tall sheet than the guess did.
            if (self) self->fitToContent(p);
            place(p, decoration(p));
        });
    }
    activateIgnoringOtherApps();
    panel->show();
    panel->raise();
    panel->activateWindow();
}

// ---- prompts that wait their turn ----

namespace {

// Runs `again` once, on the next turn after `signal` of `sender` (when the close or the launch
// step that sent it has run its course: the slot cleared, the next prompt opened).
template <typename Sender, typename Signal>
void onceAfter(Sender* sender, Signal signal, PromptPanel* waiting, std::function<void()> again) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(sender, signal, waiting, [connection, waiting, again] {
        QObject::disconnect(*connection);
        QTimer::singleShot(0, waiting, again);
    });
}

}  // namespace

namespace PromptPresenter {

bool waitsInTurn(const PromptPanel* panel) { return panel && panel->property(waitingProperty).toBool(); }

QList<PromptPanel*> openPrompts(const PromptPanel* except) {
    QList<PromptPanel*> open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* other = qobject_cast<PromptPanel*>(w);
        if (other && other != except && other->isVisible()) open.append(other);
    }
    return open;
}

void presentInTurn(AppController& controller, PromptPanel* panel) {
    if (!panel) return;
    const QPointer<AppController> self(&controller);
    const QPointer<PromptPanel> waiting(panel);
    auto again = [self, waiting] {
        if (self && waiting && waitsInTurn(waiting)) presentInTurn(*self, waiting);
    };
    // The launch's own question (the welcome panel) comes first, whichever arrived first.
    if (controller.launchTurnPending()) {
        panel->setProperty(waitingProperty, true);
        onceAfter(&controller, &AppController::launchTurnDone, panel, again);
        return;
    }
    const QList<PromptPanel*> open = openPrompts(panel);
    if (open.isEmpty()) {
        panel->setProperty(waitingProperty, false);
        controller.present(panel);
        return;
    }
    panel->setProperty(waitingProperty, true);
    // Each prompt open now that closes asks again (once): the last one to go lets it show.
    for (PromptPanel* other : open) onceAfter(other, &PromptPanel::closed, panel, again);
}

}  // namespace PromptPresenter
