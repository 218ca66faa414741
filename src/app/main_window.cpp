/*
 * Hosts one page below the menu bar, keeps the window within its screen and remembers its frame
 * between runs. Moves and resizes lead through scheduleSave and a short timer to saveFrame;
 * restoreFrame reads the same map back through savedFrame while restoring_ holds off new saves.
 * fitToScreen gets the room from availableGeometryFor and the placing from fitFrameInto, and
 * moveEvent repeats it while fitWhenFramed_ is set. The autosave name has to be set before
 * restoreFrame, since an empty name neither saves nor restores.
 */
#include "app/main_window.h"

#include "app/mini_panel.h"

#include "foundation/settings.h"
#include "foundation/theme.h"
#include "ui/kit/view_sync.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantMap>

#include <algorithm>

namespace {

// The page area paints the window background behind whatever page it hosts.
class PageArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::nsBG());
    }
};

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    // Closing leaves the object alive, so the same window can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Hidden, as it mostly is in the menu-bar mode, the window's views rest.
    holdSyncsWhileHidden(this);
    page_ = new PageArea(this);
    auto* layout = new QVBoxLayout(page_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(page_);
    saveTimer_ = new QTimer(this);
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(300);
    connect(saveTimer_, &QTimer::timeout, this, &MainWindow::saveFrame);
}

MainWindow::~MainWindow() = default;

void MainWindow::setPage(QWidget* page) {
    QLayout* layout = page_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // takeAt() gives up the layout item, which is deleted at once, but the widget waits for
        // the event loop: a page may be replaced from within one of its own handlers.
        if (QWidget* old = item->widget()) old->deleteLater();
        delete item;
    }
    if (page) layout->addWidget(page);
}

int MainWindow::menuBarHeight() const {
    auto* bar = qobject_cast<QMenuBar*>(menuWidget());
    if (!bar || bar->isNativeMenuBar()) return 0;
    // Before the bar is shown its height has not been laid out, so the size hint stands in for it.
    return bar->isVisible() ? bar->height() : bar->sizeHint().height();
}

QSize MainWindow::frameForContent(const QSize& content) const {
    return {content.width(), content.height() + menuBarHeight()};
}

void MainWindow::setAutosaveName(const QString& name) { autosaveName_ = name; }

QString MainWindow::frameKey(const QString& name) {
    return QStringLiteral("windowFrame.") + name;
}

std::optional<QRect> MainWindow::savedFrame(const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    const QVariant value = Settings::shared().value(frameKey(name));
    // A key that was never saved gives a variant of another type and ends here too.
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = value.toMap();
    for (const char* key : {"x", "y", "width", "height"})
        if (!map.contains(QString::fromLatin1(key))) return std::nullopt;
    const QRect rect(map.value(QStringLiteral("x")).toInt(), map.value(QStringLiteral("y")).toInt(),
                     map.value(QStringLiteral("width")).toInt(),
                     map.value(QStringLiteral("height")).toInt());
    if (rect.width() <= 0 || rect.height() <= 0) return std::nullopt;
    return rect;
}

bool MainWindow::restoreFrame() {
    const std::optional<QRect> frame = savedFrame(autosaveName_);
    if (!frame) return false;
    // A frame saved on a screen that is gone now would open the window out of sight: then
    // only its size comes back, where the window already is.
    const bool onScreen = availableGeometryFor(*frame).intersects(*frame);
    // Events delivered during the move and the resize would otherwise schedule a save of the frame
    // just read.
    restoring_ = true;
    if (onScreen) move(frame->topLeft());
    resize(frame->size());
    restoring_ = false;
    return true;
}

void MainWindow::scheduleSave() {
    if (restoring_ || autosaveName_.isEmpty()) return;
    // Starting a running timer begins its 300 ms again, so a long drag is written once, after it
    // pauses.
    saveTimer_->start();
}

void MainWindow::saveFrame() {
    // A direct call also cancels the pending save, which would only write the same frame again.
    saveTimer_->stop();
    if (autosaveName_.isEmpty()) return;
    QVariantMap map;
    // x() and y() include the window's decoration while width() and height() do not. move() and
    // resize() in restoreFrame use the same measures, so the window does not creep between runs.
    map.insert(QStringLiteral("x"), qint64(x()));
    map.insert(QStringLiteral("y"), qint64(y()));
    map.insert(QStringLiteral("width"), qint64(width()));
    map.insert(QStringLiteral("height"), qint64(height()));
    Settings::shared().setValue(frameKey(autosaveName_), map);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Differing geometries mean that the decoration is now known. fitToScreen then clears the flag
    // before it moves the window, so its own move does not start another round.
    if (fitWhenFramed_ && isVisible() && frameGeometry() != geometry()) fitToScreen();
    scheduleSave();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    scheduleSave();
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::nsBG());
}

void MainWindow::showEvent(QShowEvent* event) {
    // Hiding withdraws the window, which drops its workspace: each showing sets it anew.
    if (joinsAllWorkspaces_) joinAllWorkspaces(this);
    QMainWindow::showEvent(event);
}

void MainWindow::fitToScreen() {
    // The whole frame fits, title bar included: pos() is the frame's corner, size() the
    // inside. Before the window manager has framed the window its decoration is unknown, and
    // the fit is made again once it is.
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    fitWhenFramed_ = frame.isNull();
    const QRect area = availableGeometryFor(QRect(pos(), size().grownBy(frame)));
    if (area.isEmpty()) return;
    const QSize room = area.size().shrunkBy(frame);
    // The minimum goes down first, or Qt would hold the resize below to the old one. With 800 of
    // height available and a title bar of 30, the room is 770.
    setMinimumSize(minimumSize().boundedTo(room));
    const QRect fitted = fitFrameInto(QRect(pos(), size().grownBy(frame)), area);
    const QSize size = fitted.size().shrunkBy(frame);
    if (size != this->size()) resize(size);
    if (fitted.topLeft() != pos()) move(fitted.topLeft());
}

std::function<QRect(const QRect& frame)> availableGeometryForTesting;

QRect availableGeometryFor(const QRect& frame) {
    if (availableGeometryForTesting) return availableGeometryForTesting(frame);
    const QScreen* best = nullptr;
    qint64 bestOverlap = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->availableGeometry().intersected(frame);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        // Strictly greater, so a screen without overlap is never picked and the earlier of two
        // equal ones stays.
        if (area > bestOverlap) {
            best = screen;
            bestOverlap = area;
        }
    }
    if (!best) best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

QRect fitFrameInto(const QRect& frame, const QRect& area) {
    if (area.isEmpty()) return frame;
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    // The width was limited above, so the upper bound is never below the lower one, as std::clamp
    // requires. In an area from 0 to 1000, a frame 400 wide at 800 moves to 600.
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.left() + area.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.top() + area.height() - fitted.height()));
    return fitted;
}
