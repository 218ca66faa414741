#include "app/tray_host.h"

#include "foundation/brand.h"
#include "platform/x_connection.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The foreground colour the X11 tray asks its icons to use (_NET_SYSTEM_TRAY_COLORS): a light
// one means a dark panel. None when no tray says.
std::optional<bool> xTrayIsDark() {
#if QT_CONFIG(xcb)
    if (!qGuiApp) return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return std::nullopt;
    auto atom = [c](const char* name) { return xAtom(c, name); };
    // The tray of the first screen (Qt's xcb platform runs on one).
    const xcb_atom_t trayAtom = atom("_NET_SYSTEM_TRAY_S0");
    const xcb_atom_t colorsAtom = atom("_NET_SYSTEM_TRAY_COLORS");
    if (trayAtom == XCB_ATOM_NONE || colorsAtom == XCB_ATOM_NONE) return std::nullopt;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, trayAtom), nullptr);
    const xcb_window_t tray = owner ? owner->owner : XCB_WINDOW_NONE;
    std::free(owner);
    if (tray == XCB_WINDOW_NONE) return std::nullopt;
    xcb_get_property_reply_t* colors =
        xcb_get_property_reply(c, xcb_get_property(c, 0, tray, colorsAtom, XCB_ATOM_CARDINAL, 0, 12), nullptr);
    std::optional<bool> dark;
    if (colors && xcb_get_property_value_length(colors) >= 12) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(colors));
        // The first three values are the foreground's red, green and blue (16 bits each).
        const double lightness = (0.299 * v[0] + 0.587 * v[1] + 0.114 * v[2]) / 65535.0;
        dark = lightness > 0.5;
    }
    std::free(colors);
    return dark;
#else
    return std::nullopt;
#endif
}

// The tray of the X11 system-tray protocol, for desktops without a StatusNotifierWatcher.
// It shows the icon and a tooltip (no label); the menu is the application's own, asked for
// with menuRequested(). The icon is set before the tray icon shows.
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
    }
    bool isShown() const override { return icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable(); }
    void setIcon(const QImage& image) override { show(QIcon(QPixmap::fromImage(image))); }
    void setIcons(const TrayIcon& icon) override {
        QIcon drawn;
        for (const QImage& image : icon.images) drawn.addPixmap(QPixmap::fromImage(image));
        show(drawn);
    }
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
    std::optional<bool> panelIsDark() const override { return xTrayIsDark(); }

  private:
    void show(const QIcon& icon) {
        icon_->setIcon(icon);
        if (!icon.isNull() && !icon_->isVisible()) icon_->show();
    }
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

TrayHost::TrayHost(Parts parts, QObject* parent) : StatusTray(parent), parts_(std::move(parts)) {
    if (StatusTray* item = parts_.item.get()) {
        connectTray(item);
        connect(item, &StatusTray::shownChanged, this, [this] { update(); });
        if (auto* sni = qobject_cast<StatusNotifierItem*>(item))
            connect(sni, &StatusNotifierItem::registrationFinished, this, [this] { update(); });
    }
    poll_ = new QTimer(this);
    poll_->setInterval(parts_.pollMs);
    connect(poll_, &QTimer::timeout, this, [this] { update(); });
    poll_->start();
    update();
}

TrayHost::~TrayHost() = default;

std::shared_ptr<TrayHost> TrayHost::forDesktop(const QString& id) {
    Parts parts;
    parts.item = std::make_shared<StatusNotifierItem>(id);
    parts.fallbackAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    parts.makeFallback = [] { return std::make_unique<SystemTrayIcon>(); };
    return std::make_shared<TrayHost>(std::move(parts));
}

TrayHost::Showing TrayHost::showing() const {
    if (parts_.item && parts_.item->isShown()) return Showing::item;
    if (fallback_ && fallback_->isShown()) return Showing::fallback;
    return Showing::none;
}

void TrayHost::update() {
    StatusTray* item = parts_.item.get();
    const bool itemShows = item && item->isShown();
    auto* sni = qobject_cast<StatusNotifierItem*>(item);
    const bool itemComing = sni && sni->registering();
    if (itemShows || itemComing) {
        // The item shows (or is about to): no second icon in an X11 tray.
        fallback_.reset();
    } else if (parts_.fallbackAvailable && parts_.fallbackAvailable()) {
        if (!fallback_ && parts_.makeFallback) {
            fallback_ = parts_.makeFallback();
            if (fallback_) {
                connectTray(fallback_.get());
                apply(fallback_.get());
            }
        }
    } else {
        fallback_.reset();
    }
    // While the item is being registered it counts as shown, so that a start with a panel
    // does not flash the stand-in for the tray.
    const bool shown = itemShows || itemComing || (fallback_ && fallback_->isShown());
    if (shown == shown_) return;
    shown_ = shown;
    emit shownChanged(shown);
}

bool TrayHost::isShown() const { return shown_; }

void TrayHost::connectTray(StatusTray* tray) {
    connect(tray, &StatusTray::activated, this, &StatusTray::activated);
    connect(tray, &StatusTray::menuRequested, this, &StatusTray::menuRequested);
    connect(tray, &StatusTray::menuAboutToShow, this, &StatusTray::menuAboutToShow);
    connect(tray, &StatusTray::menuClosed, this, &StatusTray::menuClosed);
    connect(tray, &StatusTray::menuTriggered, this, &StatusTray::menuTriggered);
    connect(tray, &StatusTray::menuRowsNeeded, this, &StatusTray::menuRowsNeeded);
}

// A tray made later gets everything set so far, the icon first.
void TrayHost::apply(StatusTray* tray) {
    if (icon_) tray->setIcons(*icon_);
    tray->setLabel(label_);
    tray->setToolTip(tipTitle_, tipBody_);
    tray->setMenu(menu_);
}

void TrayHost::setIcon(const QImage& image) {
    TrayIcon icon;
    icon.images.push_back(image);
    setIcons(icon);
}

void TrayHost::setIcons(const TrayIcon& icon) {
    icon_ = icon;
    if (parts_.item) parts_.item->setIcons(icon);
    if (fallback_) fallback_->setIcons(icon);
}

void TrayHost::setLabel(const QString& label) {
    label_ = label;
    if (parts_.item) parts_.item->setLabel(label);
    if (fallback_) fallback_->setLabel(label);
}

void TrayHost::setToolTip(const QString& title, const QString& body) {
    tipTitle_ = title;
    tipBody_ = body;
    if (parts_.item) parts_.item->setToolTip(title, body);
    if (fallback_) fallback_->setToolTip(title, body);
}

void TrayHost::setMenu(const std::vector<StatusMenuItem>& items) {
    menu_ = items;
    if (parts_.item) parts_.item->setMenu(items);
    if (fallback_) fallback_->setMenu(items);
}

QRect TrayHost::geometry() const {
    switch (showing()) {
    case Showing::item:
        return parts_.item->geometry();
    case Showing::fallback:
        return fallback_->geometry();
    case Showing::none:
        break;
    }
    return {};
}

std::optional<bool> TrayHost::panelIsDark() const {
    switch (showing()) {
    case Showing::item:
        return parts_.item->panelIsDark();
    case Showing::fallback:
        return fallback_->panelIsDark();
    case Showing::none:
        break;
    }
    return std::nullopt;
}
