#include "platform/status_notifier_item.h"

#include "foundation/names.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// The longest wait for the watcher's answer to a registration.
constexpr int registerTimeoutMs = 5000;

// One size of the item's icon: ARGB32 pixels in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;
};
using SniPixmaps = QList<SniPixmap>;

struct SniToolTip {
    QString iconName;
    SniPixmaps icons;
    QString title;
    QString body;
};

// A node of the exported menu: its id, properties and child nodes (sent as variants).
struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<MenuLayout> children;
};

struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using MenuItemPropertiesList = QList<MenuItemProperties>;

struct MenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEvents = QList<MenuEvent>;

}  // namespace

Q_DECLARE_METATYPE(SniPixmap)
Q_DECLARE_METATYPE(SniToolTip)
Q_DECLARE_METATYPE(MenuLayout)
Q_DECLARE_METATYPE(MenuItemProperties)
Q_DECLARE_METATYPE(MenuEvent)

namespace {

QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& p) {
    arg.beginStructure();
    arg << p.width << p.height << p.bytes;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& p) {
    arg.beginStructure();
    arg >> p.width >> p.height >> p.bytes;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& t) {
    arg.beginStructure();
    arg << t.iconName << t.icons << t.title << t.body;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& t) {
    arg.beginStructure();
    arg >> t.iconName >> t.icons >> t.title >> t.body;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuLayout& node) {
    arg.beginStructure();
    arg << node.id << node.properties;
    arg.beginArray(qMetaTypeId<QDBusVariant>());
    for (const MenuLayout& child : node.children) arg << QDBusVariant(QVariant::fromValue(child));
    arg.endArray();
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuLayout& node) {
    arg.beginStructure();
    arg >> node.id >> node.properties;
    arg.beginArray();
    node.children.clear();
    while (!arg.atEnd()) {
        QDBusVariant v;
        arg >> v;
        MenuLayout child;
        qvariant_cast<QDBusArgument>(v.variant()) >> child;
        node.children.append(child);
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuItemProperties& item) {
    arg.beginStructure();
    arg << item.id << item.properties;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItemProperties& item) {
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuEvent& e) {
    arg.beginStructure();
    arg << e.id << e.eventId << e.data << e.timestamp;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuEvent& e) {
    arg.beginStructure();
    arg >> e.id >> e.eventId >> e.data >> e.timestamp;
    arg.endStructure();
    return arg;
}

void registerTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<MenuLayout>();
        qDBusRegisterMetaType<MenuItemProperties>();
        qDBusRegisterMetaType<MenuItemPropertiesList>();
        qDBusRegisterMetaType<MenuEvent>();
        qDBusRegisterMetaType<MenuEvents>();
        return true;
    }();
    (void)done;
}

// The sizes a single image is offered at when no drawing per size is given.
const int singleImageSides[] = {16, 22, 24, 32, 48};

// Each image as ARGB32 in network byte order, at its own size.
SniPixmaps pixmapsOf(const std::vector<QImage>& images) {
    SniPixmaps out;
    for (const QImage& image : images) {
        if (image.isNull()) continue;
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        SniPixmap p;
        p.width = argb.width();
        p.height = argb.height();
        p.bytes.resize(qsizetype(p.width) * p.height * 4);
        char* to = p.bytes.data();
        for (int y = 0; y < argb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb px = line[x];
                *to++ = char(qAlpha(px));
                *to++ = char(qRed(px));
                *to++ = char(qGreen(px));
                *to++ = char(qBlue(px));
            }
        }
        out.append(p);
    }
    return out;
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    if (image.isNull()) return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QVariantMap propertiesOf(const StatusMenuItem& item) {
    QVariantMap p;
    if (item.separator) {
        p.insert(QStringLiteral("type"), QStringLiteral("separator"));
        p.insert(QStringLiteral("visible"), item.visible);
        return p;
    }
    p.insert(QStringLiteral("label"), StatusNotifierItem::escapedLabel(StatusNotifierItem::displayText(item.label)));
    p.insert(QStringLiteral("enabled"), item.enabled);
    p.insert(QStringLiteral("visible"), item.visible);
    if (!item.icon.isNull()) p.insert(QStringLiteral("icon-data"), pngOf(item.icon));
    if (item.checked) {
        p.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
        p.insert(QStringLiteral("toggle-state"), *item.checked ? 1 : 0);
    }
    if (!item.children.empty()) p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    return p;
}

QVariantMap filtered(const QVariantMap& all, const QStringList& names) {
    if (names.isEmpty()) return all;
    QVariantMap out;
    for (const QString& name : names)
        if (all.contains(name)) out.insert(name, all.value(name));
    return out;
}

MenuLayout layoutOf(int id, const QVariantMap& props, const std::vector<StatusMenuItem>& children,
                    int depth, const QStringList& names) {
    MenuLayout node;
    node.id = id;
    node.properties = filtered(props, names);
    if (depth == 0) return node;
    for (const StatusMenuItem& child : children)
        node.children.append(layoutOf(child.id, propertiesOf(child), child.children,
                                      depth < 0 ? -1 : depth - 1, names));
    return node;
}

const StatusMenuItem* findIn(const std::vector<StatusMenuItem>& items, int id) {
    for (const StatusMenuItem& item : items) {
        if (item.id == id) return &item;
        if (const StatusMenuItem* found = findIn(item.children, id)) return found;
    }
    return nullptr;
}

QVariantMap rootProperties() {
    return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
}

QPoint pointOf(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (args.size() < 2) return {};
    return {args.at(0).toInt(), args.at(1).toInt()};
}

std::atomic<int> itemCounter{0};

}  // namespace

// Hands the bus's calls on one object path to the item.
class StatusNotifierObject : public QDBusVirtualObject {
  public:
    StatusNotifierObject(StatusNotifierItem* owner, bool menu)
        : QDBusVirtualObject(owner), owner_(owner), menu_(menu) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (!owner_) return false;
        return menu_ ? owner_->handleMenuMessage(message) : owner_->handleItemMessage(message);
    }

    QString introspect(const QString&) const override {
        if (menu_)
            return QStringLiteral(
                "<interface name=\"com.canonical.dbusmenu\">"
                "<property name=\"Version\" type=\"u\" access=\"read\"/>"
                "<property name=\"TextDirection\" type=\"s\" access=\"read\"/>"
                "<property name=\"Status\" type=\"s\" access=\"read\"/>"
                "<property name=\"IconThemePath\" type=\"as\" access=\"read\"/>"
                "<method name=\"GetLayout\"><arg type=\"i\" direction=\"in\"/>"
                "<arg type=\"i\" direction=\"in\"/><arg type=\"as\" direction=\"in\"/>"
                "<arg type=\"u\" direction=\"out\"/><arg type=\"(ia{sv}av)\" direction=\"out\"/></method>"
                "<method name=\"GetGroupProperties\"><arg type=\"ai\" direction=\"in\"/>"
                "<arg type=\"as\" direction=\"in\"/><arg type=\"a(ia{sv})\" direction=\"out\"/></method>"
                "<method name=\"GetProperty\"><arg type=\"i\" direction=\"in\"/>"
                "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/></method>"
                "<method name=\"Event\"><arg type=\"i\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                "<arg type=\"v\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/></method>"
                "<method name=\"EventGroup\"><arg type=\"a(isvu)\" direction=\"in\"/>"
                "<arg type=\"ai\" direction=\"out\"/></method>"
                "<method name=\"AboutToShow\"><arg type=\"i\" direction=\"in\"/>"
                "<arg type=\"b\" direction=\"out\"/></method>"
                "<method name=\"AboutToShowGroup\"><arg type=\"ai\" direction=\"in\"/>"
                "<arg type=\"ai\" direction=\"out\"/><arg type=\"ai\" direction=\"out\"/></method>"
                "<signal name=\"ItemsPropertiesUpdated\"><arg type=\"a(ia{sv})\"/><arg type=\"a(ias)\"/></signal>"
                "<signal name=\"LayoutUpdated\"><arg type=\"u\"/><arg type=\"i\"/></signal>"
                "<signal name=\"ItemActivationRequested\"><arg type=\"i\"/><arg type=\"u\"/></signal>"
                "</interface>");
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierItem\">"
            "<property name=\"Category\" type=\"s\" access=\"read\"/>"
            "<property name=\"Id\" type=\"s\" access=\"read\"/>"
            "<property name=\"Title\" type=\"s\" access=\"read\"/>"
            "<property name=\"Status\" type=\"s\" access=\"read\"/>"
            "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
            "<property name=\"IconThemePath\" type=\"s\" access=\"read\"/>"
            "<property name=\"Menu\" type=\"o\" access=\"read\"/>"
            "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
            "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>"
            "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
            "<property name=\"XAyatanaLabel\" type=\"s\" access=\"read\"/>"
            "<property name=\"XAyatanaLabelGuide\" type=\"s\" access=\"read\"/>"
            "<property name=\"XAyatanaOrderingIndex\" type=\"u\" access=\"read\"/>"
            "<method name=\"ContextMenu\"><arg type=\"i\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/></method>"
            "<method name=\"Activate\"><arg type=\"i\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/></method>"
            "<method name=\"SecondaryActivate\"><arg type=\"i\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/></method>"
            "<method name=\"Scroll\"><arg type=\"i\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/></method>"
            "<method name=\"ProvideXdgActivationToken\"><arg type=\"s\" direction=\"in\"/></method>"
            "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/><signal name=\"NewAttentionIcon\"/>"
            "<signal name=\"NewOverlayIcon\"/><signal name=\"NewToolTip\"/>"
            "<signal name=\"NewStatus\"><arg type=\"s\"/></signal>"
            "<signal name=\"XAyatanaNewLabel\"><arg type=\"s\"/><arg type=\"s\"/></signal>"
            "</interface>");
    }

  private:
    QPointer<StatusNotifierItem> owner_;
    bool menu_;
};

StatusNotifierItem::StatusNotifierItem(const QString& id, QObject* parent)
    : StatusNotifierItem(id, QDBusConnection::sessionBus(), parent) {}

StatusNotifierItem::StatusNotifierItem(const QString& id, const QDBusConnection& bus, QObject* parent)
    : StatusTray(parent), bus_(bus), id_(id) {
    registerTypes();
    start();
}

StatusNotifierItem::~StatusNotifierItem() {
    if (!serviceName_.isEmpty() && bus_.isConnected()) {
        bus_.unregisterObject(QLatin1String(itemPath));
        bus_.unregisterObject(QLatin1String(menuPath));
        bus_.unregisterService(serviceName_);
    }
}

bool StatusNotifierItem::watcherRunning(const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface()) return false;
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(watcherService);
    return reply.isValid() && reply.value();
}

bool StatusNotifierItem::watcherRunning() { return watcherRunning(QDBusConnection::sessionBus()); }

QString StatusNotifierItem::toolTipMarkup(const QString& body) {
    QString out = displayText(body, true).toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return out;
}

QString StatusNotifierItem::displayText(const QString& text, bool keepLineFeeds) {
    return Names::shown(text, keepLineFeeds);
}

QString StatusNotifierItem::escapedLabel(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('_'), QStringLiteral("__"));
    return out;
}

void StatusNotifierItem::start() {
    if (!bus_.isConnected()) return;
    const QString name = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++itemCounter);
    itemObject_ = new StatusNotifierObject(this, false);
    menuObject_ = new StatusNotifierObject(this, true);
    if (!bus_.registerVirtualObject(QLatin1String(itemPath), static_cast<QDBusVirtualObject*>(itemObject_)) ||
        !bus_.registerVirtualObject(QLatin1String(menuPath), static_cast<QDBusVirtualObject*>(menuObject_)))
        return;
    if (!bus_.registerService(name)) {
        bus_.unregisterObject(QLatin1String(itemPath));
        bus_.unregisterObject(QLatin1String(menuPath));
        return;
    }
    serviceName_ = name;

    menuIdle_ = new QTimer(this);
    menuIdle_->setSingleShot(true);
    menuIdle_->setInterval(defaultMenuIdleTimeoutMs);
    connect(menuIdle_, &QTimer::timeout, this, [this] {
        if (!menuShown_) return;
        menuShown_ = false;
        emit menuClosed();
    });

    watcher_ = new QDBusServiceWatcher(watcherService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { registerWithWatcher(); });
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        accepted_ = false;
        setRegistered(false);
    });
    // A watcher shows nothing without a host (the panel's tray): follow the hosts too.
    bus_.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
                 SLOT(onHostsChanged()));
    bus_.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostUnregistered"), this,
                 SLOT(onHostsChanged()));
    registerWithWatcher();
}

void StatusNotifierItem::registerWithWatcher() {
    if (serviceName_.isEmpty()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherService,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    registering_ = true;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call, registerTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        registering_ = false;
        accepted_ = !w->isError();
        if (!accepted_) {
            setRegistered(false);
            emit registrationFinished();
            return;
        }
        checkHost();
    });
}

void StatusNotifierItem::onHostsChanged() {
    if (accepted_) checkHost();
}

void StatusNotifierItem::checkHost() {
    QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath, propertiesInterface,
                                                       QStringLiteral("Get"));
    call << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    registering_ = true;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call, registerTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        registering_ = false;
        const QDBusMessage reply = w->reply();
        // A watcher that does not say whether a host runs is taken to have one.
        bool host = true;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant();
            if (value.typeId() == QMetaType::Bool) host = value.toBool();
        }
        setRegistered(accepted_ && host);
        emit registrationFinished();
    });
}

void StatusNotifierItem::setMenuIdleTimeout(int ms) {
    if (menuIdle_) menuIdle_->setInterval(ms);
}

void StatusNotifierItem::menuActivity() {
    if (menuIdle_ && menuShown_) menuIdle_->start();
}

void StatusNotifierItem::setRegistered(bool on) {
    if (registered_ == on) return;
    registered_ = on;
    emit shownChanged(on);
}

void StatusNotifierItem::emitItemSignal(const char* name, const QVariantList& args) {
    if (serviceName_.isEmpty()) return;
    QDBusMessage signal =
        QDBusMessage::createSignal(QLatin1String(itemPath), itemInterface, QLatin1String(name));
    signal.setArguments(args);
    bus_.send(signal);
}

void StatusNotifierItem::setIcon(const QImage& image) {
    TrayIcon icon;
    if (!image.isNull())
        for (int side : singleImageSides)
            icon.images.push_back(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    setIcons(icon);
}

void StatusNotifierItem::setIcons(const TrayIcon& icon) {
    if (icon == icon_) return;
    const bool overlayChanged = icon.overlays != icon_.overlays;
    icon_ = icon;
    // A tray reads the properties whenever the label or tooltip changes, every second while
    // counting: the pixmaps are made once per icon, not for every read.
    iconPixmaps_ = QVariant::fromValue(pixmapsOf(icon_.images));
    overlayPixmaps_ = QVariant::fromValue(pixmapsOf(icon_.overlays));
    SniPixmaps largest;
    if (!icon_.images.empty()) {
        const auto it = std::max_element(icon_.images.begin(), icon_.images.end(),
                                         [](const QImage& a, const QImage& b) { return a.width() < b.width(); });
        largest = pixmapsOf({*it});
    }
    toolTipPixmaps_ = QVariant::fromValue(largest);
    emitItemSignal("NewIcon");
    if (overlayChanged) emitItemSignal("NewOverlayIcon");
}

void StatusNotifierItem::setLabel(const QString& label) {
    if (label == label_) return;
    label_ = label;
    emitItemSignal("XAyatanaNewLabel", {label_, QStringLiteral("00:00:00")});
    // The tooltip carries the label too, for hosts that draw none beside the icon.
    emitItemSignal("NewToolTip");
}

void StatusNotifierItem::setToolTip(const QString& title, const QString& body) {
    if (title == toolTipTitle_ && body == toolTipBody_) return;
    toolTipTitle_ = title;
    toolTipBody_ = body;
    emitItemSignal("NewToolTip");
}

void StatusNotifierItem::setMenu(const std::vector<StatusMenuItem>& items) {
    if (items == items_) return;
    items_ = items;
    ++revision_;
    if (serviceName_.isEmpty()) return;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(menuPath), menuInterface,
                                                     QStringLiteral("LayoutUpdated"));
    signal << revision_ << 0;
    bus_.send(signal);
}

const StatusMenuItem* StatusNotifierItem::findItem(int id) const { return findIn(items_, id); }

bool StatusNotifierItem::handleProperties(const QDBusMessage& message, bool menu) {
    QVariantMap all;
    if (menu) {
        all.insert(QStringLiteral("Version"), uint(3));
        all.insert(QStringLiteral("TextDirection"), QStringLiteral("ltr"));
        all.insert(QStringLiteral("Status"), QStringLiteral("normal"));
        all.insert(QStringLiteral("IconThemePath"), QStringList());
    } else {
        // Hosts that draw no label (KDE, Xfce) show the running time on hover: the label
        // opens the tooltip's text, above the body.
        SniToolTip tip;
        tip.iconName = icon_.name;
        tip.icons = toolTipPixmaps_.value<SniPixmaps>();
        tip.title = displayText(toolTipTitle_);
        QStringList lines;
        if (!label_.isEmpty()) lines << label_;
        if (!toolTipBody_.isEmpty()) lines << toolTipBody_;
        tip.body = toolTipMarkup(lines.join(QLatin1Char('\n')));
        all.insert(QStringLiteral("Category"), QStringLiteral("ApplicationStatus"));
        all.insert(QStringLiteral("Id"), id_);
        all.insert(QStringLiteral("Title"), id_);
        all.insert(QStringLiteral("Status"), QStringLiteral("Active"));
        all.insert(QStringLiteral("WindowId"), 0);
        all.insert(QStringLiteral("IconThemePath"), icon_.themePath);
        all.insert(QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(QLatin1String(menuPath))));
        all.insert(QStringLiteral("ItemIsMenu"), false);
        all.insert(QStringLiteral("IconName"), icon_.name);
        all.insert(QStringLiteral("IconPixmap"), iconPixmaps_.isValid() ? iconPixmaps_ : QVariant::fromValue(SniPixmaps()));
        all.insert(QStringLiteral("OverlayIconName"), QString());
        all.insert(QStringLiteral("OverlayIconPixmap"),
                   overlayPixmaps_.isValid() ? overlayPixmaps_ : QVariant::fromValue(SniPixmaps()));
        all.insert(QStringLiteral("AttentionIconName"), QString());
        all.insert(QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(SniPixmaps()));
        all.insert(QStringLiteral("AttentionMovieName"), QString());
        all.insert(QStringLiteral("ToolTip"), QVariant::fromValue(tip));
        all.insert(QStringLiteral("XAyatanaLabel"), label_);
        // The widest timer the label usually shows, so that the panel keeps its width.
        all.insert(QStringLiteral("XAyatanaLabelGuide"), QStringLiteral("00:00:00"));
        all.insert(QStringLiteral("XAyatanaOrderingIndex"), uint(0));
    }
    const QVariantList args = message.arguments();
    const QString member = message.member();
    if (member == QLatin1String("Get") && args.size() == 2) {
        const QString name = args.at(1).toString();
        if (!all.contains(name)) {
            bus_.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                               QStringLiteral("No property ") + name));
            return true;
        }
        bus_.send(message.createReply(QVariant::fromValue(QDBusVariant(all.value(name)))));
        return true;
    }
    if (member == QLatin1String("GetAll")) {
        bus_.send(message.createReply(QVariant::fromValue(all)));
        return true;
    }
    if (member == QLatin1String("Set")) {
        bus_.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"),
                                           QStringLiteral("Read-only property")));
        return true;
    }
    return false;
}

bool StatusNotifierItem::handleItemMessage(const QDBusMessage& message) {
    if (message.interface() == propertiesInterface) return handleProperties(message, false);
    if (message.interface() != itemInterface && !message.interface().isEmpty()) return false;
    const QString member = message.member();
    const QPoint at = pointOf(message);
    const QPointer<StatusNotifierItem> self(this);
    if (member == QLatin1String("Activate")) {
        bus_.send(message.createReply());
        // Answer the tray first; whatever the click opens runs on the next turn.
        QTimer::singleShot(0, this, [self, at] {
            if (self) emit self->activated(at);
        });
        return true;
    }
    if (member == QLatin1String("ContextMenu") || member == QLatin1String("SecondaryActivate")) {
        bus_.send(message.createReply());
        QTimer::singleShot(0, this, [self, at] {
            if (self) emit self->menuRequested(at);
        });
        return true;
    }
    if (member == QLatin1String("Scroll") || member == QLatin1String("ProvideXdgActivationToken")) {
        bus_.send(message.createReply());
        return true;
    }
    return false;
}

bool StatusNotifierItem::handleMenuMessage(const QDBusMessage& message) {
    if (message.interface() == propertiesInterface) return handleProperties(message, true);
    if (message.interface() != menuInterface && !message.interface().isEmpty()) return false;
    const QString member = message.member();
    const QVariantList args = message.arguments();
    const QPointer<StatusNotifierItem> self(this);

    // Hosts read the rows whenever they like, not only after announcing an opening: each read
    // gets the current ones, and a read is a sign of an open menu.
    const bool reads = member == QLatin1String("GetLayout") || member == QLatin1String("GetGroupProperties") ||
                       member == QLatin1String("GetProperty");
    if (reads) {
        emit menuRowsNeeded();
        menuActivity();
    }

    if (member == QLatin1String("GetLayout") && args.size() == 3) {
        const int parentId = args.at(0).toInt();
        const int depth = args.at(1).toInt();
        const QStringList names = args.at(2).toStringList();
        MenuLayout layout;
        if (parentId == 0) {
            layout = layoutOf(0, rootProperties(), items_, depth, names);
        } else if (const StatusMenuItem* item = findItem(parentId)) {
            layout = layoutOf(item->id, propertiesOf(*item), item->children, depth, names);
        } else {
            bus_.send(message.createErrorReply(QStringLiteral("com.canonical.dbusmenu.Error.UnknownId"),
                                               QStringLiteral("No such menu item")));
            return true;
        }
        bus_.send(message.createReply({QVariant::fromValue(revision_), QVariant::fromValue(layout)}));
        return true;
    }
    if (member == QLatin1String("GetGroupProperties") && args.size() == 2) {
        const QList<int> ids = qdbus_cast<QList<int>>(args.at(0));
        const QStringList names = args.at(1).toStringList();
        MenuItemPropertiesList out;
        auto add = [&](const StatusMenuItem& item) {
            out.append({item.id, filtered(propertiesOf(item), names)});
        };
        if (ids.isEmpty()) {
            std::function<void(const std::vector<StatusMenuItem>&)> walk =
                [&](const std::vector<StatusMenuItem>& items) {
                    for (const StatusMenuItem& item : items) {
                        add(item);
                        walk(item.children);
                    }
                };
            walk(items_);
        }
        for (int id : ids) {
            if (id == 0)
                out.append({0, filtered(rootProperties(), names)});
            else if (const StatusMenuItem* item = findItem(id))
                add(*item);
        }
        bus_.send(message.createReply(QVariant::fromValue(out)));
        return true;
    }
    if (member == QLatin1String("GetProperty") && args.size() == 2) {
        const int id = args.at(0).toInt();
        const QVariantMap props = id == 0 ? rootProperties()
                                  : findItem(id) ? propertiesOf(*findItem(id))
                                                 : QVariantMap();
        const QString name = args.at(1).toString();
        if (!props.contains(name)) {
            bus_.send(message.createErrorReply(QStringLiteral("com.canonical.dbusmenu.Error.UnknownProperty"),
                                               QStringLiteral("No such property")));
            return true;
        }
        bus_.send(message.createReply(QVariant::fromValue(QDBusVariant(props.value(name)))));
        return true;
    }

    // An event from the tray: the menu opened or closed, or a row was chosen.
    auto handleEvent = [this, self](int id, const QString& eventId) -> bool {
        if (id == 0) {
            if (eventId == QLatin1String("opened") && !menuShown_) {
                menuShown_ = true;
                menuActivity();
                emit menuAboutToShow();
            } else if (eventId == QLatin1String("closed") && menuShown_) {
                menuShown_ = false;
                emit menuClosed();
            } else {
                menuActivity();
            }
            return true;
        }
        menuActivity();
        const StatusMenuItem* item = findItem(id);
        if (!item) return false;
        if (eventId == QLatin1String("clicked") && item->enabled && !item->separator) {
            // Run the command once the tray has its answer and the menu is gone.
            QTimer::singleShot(0, this, [self, id] {
                if (self) emit self->menuTriggered(id);
            });
        }
        return true;
    };
    if (member == QLatin1String("Event") && args.size() >= 2) {
        if (!handleEvent(args.at(0).toInt(), args.at(1).toString())) {
            bus_.send(message.createErrorReply(QStringLiteral("com.canonical.dbusmenu.Error.UnknownId"),
                                               QStringLiteral("No such menu item")));
            return true;
        }
        bus_.send(message.createReply());
        return true;
    }
    if (member == QLatin1String("EventGroup") && args.size() == 1) {
        const MenuEvents events = qdbus_cast<MenuEvents>(args.at(0));
        QList<int> errors;
        for (const MenuEvent& e : events)
            if (!handleEvent(e.id, e.eventId)) errors.append(e.id);
        bus_.send(message.createReply(QVariant::fromValue(errors)));
        return true;
    }
    if (member == QLatin1String("AboutToShow") && args.size() == 1) {
        const int id = args.at(0).toInt();
        const uint before = revision_;
        if (id == 0) {
            // The rows are rewritten before the tray reads them.
            menuShown_ = true;
            menuActivity();
            emit menuAboutToShow();
        }
        bus_.send(message.createReply(QVariant(revision_ != before)));
        return true;
    }
    if (member == QLatin1String("AboutToShowGroup") && args.size() == 1) {
        const QList<int> ids = qdbus_cast<QList<int>>(args.at(0));
        const uint before = revision_;
        QList<int> errors;
        for (int id : ids) {
            if (id == 0) {
                menuShown_ = true;
                menuActivity();
                emit menuAboutToShow();
            } else if (!findItem(id)) {
                errors.append(id);
            }
        }
        QList<int> updates;
        if (revision_ != before) updates.append(0);
        bus_.send(message.createReply({QVariant::fromValue(updates), QVariant::fromValue(errors)}));
        return true;
    }
    return false;
}

void StatusTray::setIcons(const TrayIcon& icon) {
    if (icon.images.empty()) return;
    const QImage* best = &icon.images.front();
    for (const QImage& image : icon.images)
        if (std::abs(image.width() - 32) < std::abs(best->width() - 32)) best = &image;
    setIcon(*best);
}
