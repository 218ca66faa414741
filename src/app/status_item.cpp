// The status item: its tray, its icon and label, the clicks on it and the About panel.

#include "app/app_controller.h"
#include "app/app_icon.h"
#include "app/command_line.h"
#include "app/desktop_install.h"
#include "app/tray_host.h"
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
#include <QTimer>

namespace {

// The orange of a banner that is not about an exceeded budget.
const QColor bannerOrange = QColor(0xD9, 0x8A, 0x1E);

}  // namespace

void AppController::createStatusItem() {
    if (classicMenu) return;
    if (options_.statusItemEnabled) {
        // The item is there for the whole run; the tray that shows it may come later.
        statusTray_ = options_.statusTray ? options_.statusTray : TrayHost::forDesktop(Brand::name());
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
        // A tray reading the rows without announcing an opening gets current ones.
        connect(statusItem, &StatusTray::menuRowsNeeded, this, [self] {
            if (self) self->updateMenu();
        });
        connect(statusItem, &StatusTray::shownChanged, this, [self] {
            if (self) self->trayShownChanged();
        });
        statusItem->setToolTip(Brand::name(), QString());
    }
    updateStatusItem();
    // A tray may read the exported rows before it ever announces an opening: give it the
    // current ones rather than empty titles.
    updateMenu();
}

namespace {

// The sizes the tray item is drawn at.
constexpr int trayIconSides[] = {16, 22, 24, 32, 48, 64};

// The state badge at the lower right of a side × side icon: a dot, or a triangle for a warning.
void drawBadge(QPainter& p, int side, const AppController::StatusTitle& title) {
    const double b = side * 0.42;
    const QRectF badge(side - b, side - b, b, b);
    p.setPen(QPen(QColor(0x1C, 0x1D, 0x21), std::max(1.0, side / 20.0)));
    p.setBrush(title.glyphColor);
    if (title.glyph.contains(QChar(0x26A0))) {
        QPainterPath triangle;
        triangle.moveTo(badge.center().x(), badge.top() + side * 0.02);
        triangle.lineTo(badge.right() - side * 0.02, badge.bottom() - side * 0.02);
        triangle.lineTo(badge.left() + side * 0.02, badge.bottom() - side * 0.02);
        triangle.closeSubpath();
        p.drawPath(triangle);
    } else {
        const double inset = side * 0.05;
        p.drawEllipse(badge.adjusted(inset, inset, -inset, -inset));
    }
}

QImage blank(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

}  // namespace

TrayIcon AppController::statusIcons(const StatusTitle& title, std::optional<bool> panelDark) {
    TrayIcon icon;
    for (int side : trayIconSides) {
        QImage image = blank(side);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF markRect(0, 0, side * 0.86, side * 0.86);
        if (panelDark) {
            // The panel said its colour: the mark in a tone that stands out on it.
            p.setPen(Qt::NoPen);
            p.setBrush(*panelDark ? QColor(0xEC, 0xEC, 0xEF) : QColor(0x1C, 0x1D, 0x21));
            p.drawPath(Brand::markOutline(markRect));
        } else {
            // Unknown panel: the mark in its colours, which read on dark and light panels.
            Brand::drawMark(p, markRect, true);
        }
        drawBadge(p, side, title);
        p.end();
        icon.images.push_back(image);

        QImage overlay = blank(side);
        QPainter o(&overlay);
        o.setRenderHint(QPainter::Antialiasing);
        drawBadge(o, side, title);
        o.end();
        icon.overlays.push_back(overlay);
    }
    // Trays that draw named icons get the symbolic mark, recoloured to the panel, when it is
    // installed (or built) where the tray can find it.
    icon.themePath = DesktopInstall::iconThemePath(QCoreApplication::applicationFilePath());
    if (!icon.themePath.isEmpty() && !panelDark) icon.name = QLatin1String(AppIcon::symbolicName);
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

    const std::optional<bool> panelDark = statusItem->panelIsDark();
    const QString key = title.glyph + title.glyphColor.name(QColor::HexArgb) +
                        (panelDark ? (*panelDark ? QStringLiteral("d") : QStringLiteral("l")) : QString());
    if (key != statusIconKey_) {
        statusIconKey_ = key;
        statusItem->setIcons(statusIcons(title, panelDark));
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
    // Prompt panels float above other windows; About opens in front of them.
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QString credits = Brand::slogan();
    credits = QStringLiteral("Version ") + CommandLine::version() + QLatin1Char('\n') + credits;
    box->setInformativeText(credits);
    if (const std::optional<QImage> mark = Brand::mark(appAppearance() == Appearance::dark, 128)) {
        QPixmap pixmap = QPixmap::fromImage(*mark);
        pixmap.setDevicePixelRatio(2);
        box->setIconPixmap(pixmap);
    }
    aboutPanel = box;
    box->show();
}
