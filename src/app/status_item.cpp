// The status item: its tray, its icon and label, the clicks on it and the About panel.

#include "app/app_controller.h"
#include "app/menu_bar_popover.h"
#include "foundation/brand.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "platform/status_notifier_item.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

// The orange of a banner that is not about an exceeded budget.
const QColor bannerOrange = QColor(0xD9, 0x8A, 0x1E);

// The tray of the X11 system-tray protocol, for desktops without a StatusNotifierWatcher.
// It shows the icon and a tooltip (no label); the menu is the application's own, asked for
// with menuRequested().
class SystemTrayIcon : public StatusTray {
  public:
    explicit SystemTrayIcon(QObject* parent = nullptr) : StatusTray(parent), icon_(new QSystemTrayIcon(this)) {
        connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            const QPoint at = icon_->geometry().isValid() ? icon_->geometry().bottomLeft() : QCursor::pos();
            if (reason == QSystemTrayIcon::Context)
                emit menuRequested(QCursor::pos());
            else if (reason == QSystemTrayIcon::Trigger)
                emit activated(at);
        });
        icon_->show();
    }
    bool isShown() const override { return icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable(); }
    void setIcon(const QImage& image) override { icon_->setIcon(QIcon(QPixmap::fromImage(image))); }
    void setLabel(const QString& label) override {
        label_ = label;
        updateTip();
    }
    void setToolTip(const QString& title, const QString& body) override {
        title_ = title;
        body_ = body;
        updateTip();
    }
    void setMenu(const std::vector<StatusMenuItem>&) override {}
    QRect geometry() const override { return icon_->geometry(); }

  private:
    void updateTip() {
        QStringList lines{title_};
        if (!label_.isEmpty()) lines << label_;
        if (!body_.isEmpty()) lines << body_;
        // Qt takes text that looks like markup as markup: the tooltip is always shown as written.
        icon_->setToolTip(QStringLiteral("<qt>") + StatusNotifierItem::toolTipMarkup(lines.join(QLatin1Char('\n'))) +
                          QStringLiteral("</qt>"));
    }
    QSystemTrayIcon* icon_;
    QString label_, title_, body_;
};

}  // namespace

void AppController::createStatusItem() {
    if (classicMenu) return;
    if (options_.statusItemEnabled) {
        if (options_.statusTray)
            statusTray_ = options_.statusTray;
        else if (StatusNotifierItem::watcherRunning())
            statusTray_ = std::make_shared<StatusNotifierItem>(Brand::name());
        else if (QSystemTrayIcon::isSystemTrayAvailable())
            statusTray_ = std::make_shared<SystemTrayIcon>();
    }
    statusItem = statusTray_.get();

    buildClassicMenu();

    if (statusItem) {
        const QPointer<AppController> self(this);
        connect(statusItem, &StatusTray::activated, this, [self](QPoint at) {
            if (self) self->statusClicked(Qt::LeftButton, at);
        });
        connect(statusItem, &StatusTray::menuRequested, this, [self](QPoint at) {
            if (self) self->statusClicked(Qt::RightButton, at);
        });
        // The tray shows the exported menu itself: a popover closes first, as for a right
        // click, and the rows are rewritten before the tray reads them.
        connect(statusItem, &StatusTray::menuAboutToShow, this, [self] {
            if (!self) return;
            if (self->menuPanel && self->menuPanel->isVisible()) self->menuPanel->close();
            self->menuWillOpen(self->classicMenu.data());
        });
        connect(statusItem, &StatusTray::menuClosed, this, [self] {
            if (self) self->menuDidClose(self->classicMenu.data());
        });
        connect(statusItem, &StatusTray::menuTriggered, this, [self](int id) {
            if (self) self->statusMenuTriggered(id);
        });
        statusItem->setToolTip(Brand::name(), QString());
    }
    updateStatusItem();
    // A tray may read the exported rows before it ever announces an opening: give it the
    // current ones rather than empty titles.
    updateMenu();
}

QImage AppController::statusIcon(const StatusTitle& title) const {
    // The mark in a light tone with a dark rim, so that it reads on dark and on light
    // panels, and the state glyph as a badge in its colour at the lower right.
    const QImage light = Brand::tintedMenuBarMark(QColor(0xEC, 0xEC, 0xEF));
    const QImage dark = Brand::tintedMenuBarMark(QColor(0x1C, 0x1D, 0x21));
    QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    if (!light.isNull()) {
        QImage l = light, d = dark;
        l.setDevicePixelRatio(1);
        d.setDevicePixelRatio(1);
        p.setOpacity(0.6);
        for (const QPoint off : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) p.drawImage(off, d);
        p.setOpacity(1);
        p.drawImage(QPoint(0, 0), l);
    }
    const QRectF badge(19, 19, 13, 13);
    p.setPen(QPen(QColor(0x1C, 0x1D, 0x21), 1.5));
    p.setBrush(title.glyphColor);
    if (title.glyph.contains(QChar(0x26A0))) {
        QPainterPath triangle;
        triangle.moveTo(badge.center().x(), badge.top());
        triangle.lineTo(badge.right(), badge.bottom());
        triangle.lineTo(badge.left(), badge.bottom());
        triangle.closeSubpath();
        p.drawPath(triangle);
    } else {
        p.drawEllipse(badge.adjusted(1, 1, -1, -1));
    }
    p.end();
    return icon;
}

void AppController::updateStatusItem() {
    if (!statusItem) return;
    AppModel& m = model();
    StatusTitle title;
    if (const std::optional<Banner>& banner = m.banner()) {
        title.glyph = QStringLiteral(" \u26A0\uFE0E ");
        title.glyphColor = banner->over ? Theme::negative() : bannerOrange;
    } else {
        title.glyph = QStringLiteral(" \u25CF ");
        title.glyphColor = m.liveColor();
    }
    const TrackerStatus& status = m.status();
    title.timer = status.project ? m.timerText() : QStringLiteral("\u2013:\u2013\u2013:\u2013\u2013");
    statusTitle = title;

    const QString key = title.glyph + title.glyphColor.name(QColor::HexArgb);
    if (key != statusIconKey_) {
        statusIconKey_ = key;
        statusItem->setIcon(statusIcon(title));
    }
    statusItem->setLabel(title.timer);
    QString body = status.project ? StatusNotifierItem::displayText(*status.project) + QStringLiteral(" \u2013 ") +
                                        capitalizedLabel(m.stateLabel())
                                  : status.message;
    // Counted time the database has not taken yet: said in the tray as well.
    if (status.notSaved) body += QLatin1Char('\n') + *status.notSaved;
    statusItem->setToolTip(Brand::name(), body);
}

void AppController::statusClicked(Qt::MouseButton button, QPoint at) {
    statusClickPoint_ = at;
    if (button == Qt::RightButton && classicMenu) {
        if (menuPanel && menuPanel->isVisible()) menuPanel->close();
        const QPoint where = !at.isNull() ? at : options_.cursorPos ? options_.cursorPos() : QCursor::pos();
        if (options_.execMenu)
            options_.execMenu(classicMenu.data(), where);
        else
            classicMenu->popup(where);
        return;
    }
    toggleMenuPanel();
}

std::optional<QRect> AppController::statusItemGeometry() const {
    if (!statusItem) return std::nullopt;
    const QRect r = statusItem->geometry();
    if (r.isValid() && !r.isEmpty()) return r;
    if (!statusClickPoint_.isNull()) return QRect(statusClickPoint_, QSize(1, 1));
    return std::nullopt;
}

namespace {
// The label as shown: Qt's "&&" is a literal "&", a single "&" only marks a mnemonic.
QString withoutMnemonics(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}
}  // namespace

void AppController::exportStatusMenu() {
    if (!statusItem || !classicMenu) return;
    std::vector<StatusMenuItem> rows;
    int id = 0;
    for (QAction* a : classicMenu->actions()) {
        StatusMenuItem row;
        row.id = ++id;
        row.separator = a->isSeparator();
        row.visible = a->isVisible();
        row.enabled = a->isEnabled();
        if (!row.separator) {
            row.label = withoutMnemonics(a->text());
            if (!a->icon().isNull()) row.icon = a->icon().pixmap(QSize(16, 16)).toImage();
            if (a->isCheckable()) row.checked = a->isChecked();
        }
        rows.push_back(std::move(row));
    }
    statusItem->setMenu(rows);
}

void AppController::statusMenuTriggered(int id) {
    if (!classicMenu) return;
    const QList<QAction*> actions = classicMenu->actions();
    if (id < 1 || id > actions.size()) return;
    QAction* a = actions.at(id - 1);
    if (a && !a->isSeparator() && a->isEnabled()) a->trigger();
}

void AppController::showAbout() {
    activateIgnoringOtherApps();
    if (aboutPanel) {
        aboutPanel->show();
        aboutPanel->raise();
        aboutPanel->activateWindow();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About ") + Brand::name(), Brand::name(),
                                QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    QString credits = Brand::slogan();
    const QString version = QCoreApplication::applicationVersion();
    if (!version.isEmpty()) credits = QStringLiteral("Version ") + version + QLatin1Char('\n') + credits;
    box->setInformativeText(credits);
    if (const std::optional<QImage> mark = Brand::mark(appAppearance() == Appearance::dark, 128)) {
        QPixmap pixmap = QPixmap::fromImage(*mark);
        pixmap.setDevicePixelRatio(2);
        box->setIconPixmap(pixmap);
    }
    aboutPanel = box;
    box->show();
}
