#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <optional>
#include <vector>

class QDBusMessage;
class QDBusServiceWatcher;
class QTimer;

// One row of the status item's menu as the tray shows it. Ids are positive and unique within
// one menu (0 is the menu itself).
struct StatusMenuItem {
    int id = 0;
    QString label;
    bool separator = false;
    bool enabled = true;
    bool visible = true;
    // Drawn beside the label (a coloured state dot, say); none when null.
    QImage icon;
    // Set for a row with a check mark: whether it is checked.
    std::optional<bool> checked;
    std::vector<StatusMenuItem> children;
    bool operator==(const StatusMenuItem&) const = default;
};

// The item's icon as trays take it: the whole icon drawn at each size (no size scaled from
// another), the state badge alone for trays that draw a named icon with an overlay, and that
// named icon (a symbolic one the panel recolours), when it is installed where `themePath` says.
struct TrayIcon {
    std::vector<QImage> images;
    std::vector<QImage> overlays;
    QString name;
    QString themePath;
    bool operator==(const TrayIcon&) const = default;
};

// The application's item in the desktop's tray, whatever shows it: an icon, a short label
// beside it where the tray can show one, a tooltip and a menu. Clicks come back as signals.
class StatusTray : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    ~StatusTray() override = default;

    // True while a tray shows the item.
    virtual bool isShown() const = 0;
    virtual void setIcon(const QImage& image) = 0;
    // The icon at every size; trays that take one image get the one nearest 32 pixels.
    virtual void setIcons(const TrayIcon& icon);
    // Whether the panel behind the item is dark, when the tray tells; none otherwise.
    virtual std::optional<bool> panelIsDark() const { return std::nullopt; }
    // The text beside the icon (a running timer); trays that cannot show one ignore it.
    virtual void setLabel(const QString& label) = 0;
    virtual void setToolTip(const QString& title, const QString& body) = 0;
    // The rows the tray shows on a secondary click. Trays that leave the menu to the
    // application ask for it with menuRequested() instead.
    virtual void setMenu(const std::vector<StatusMenuItem>& items) = 0;
    // Where the item sits on the screen, when the tray tells (else an empty rectangle).
    virtual QRect geometry() const { return {}; }

  signals:
    // A primary click on the item, at a screen position (null when the tray did not say).
    void activated(QPoint at);
    // The tray asks the application to show its own menu at a screen position.
    void menuRequested(QPoint at);
    // The tray is about to show the exported menu, and closed it again.
    void menuAboutToShow();
    void menuClosed();
    // A row of the exported menu was chosen.
    void menuTriggered(int id);
    // The tray is about to read the exported rows (whether or not it said the menu opened):
    // write the current ones.
    void menuRowsNeeded();
    // A tray started or stopped showing the item.
    void shownChanged(bool shown);
};

// The item over D-Bus as a StatusNotifierItem (org.kde.StatusNotifierItem at
// /StatusNotifierItem, registered with org.kde.StatusNotifierWatcher), its label as the
// XAyatanaLabel that Ayatana and GNOME's AppIndicator hosts show beside the icon and as the
// first line of its ToolTip for hosts that draw no label (KDE, Xfce), and its menu
// exported as com.canonical.dbusmenu at /MenuBar. A primary click (Activate) emits activated(),
// ContextMenu emits menuRequested(). It registers again whenever a watcher appears. Without a
// bus or a watcher it stays inert and isShown() is false; no call here blocks on the watcher.
class StatusNotifierItem : public StatusTray {
    Q_OBJECT
  public:
    // `id` names the item for the tray (the application's name, say).
    explicit StatusNotifierItem(const QString& id, QObject* parent = nullptr);
    // The same on a given bus (tests run a private one).
    StatusNotifierItem(const QString& id, const QDBusConnection& bus, QObject* parent = nullptr);
    ~StatusNotifierItem() override;
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // True when a StatusNotifierWatcher owns its name on the bus.
    static bool watcherRunning(const QDBusConnection& bus);
    static bool watcherRunning();

    bool isShown() const override { return registered_; }
    // True while a registration with a watcher is under way.
    bool registering() const { return registering_; }
    void setIcon(const QImage& image) override;
    void setIcons(const TrayIcon& icon) override;
    void setLabel(const QString& label) override;
    void setToolTip(const QString& title, const QString& body) override;
    void setMenu(const std::vector<StatusMenuItem>& items) override;

    // The bus name the item is offered under (empty without a bus).
    QString serviceName() const { return serviceName_; }
    // Raised at every change of the exported menu's rows.
    uint menuRevision() const { return revision_; }
    // What the item currently offers.
    QString label() const { return label_; }
    const std::vector<StatusMenuItem>& menu() const { return items_; }

    // A tray that shows the menu but never says it closed: after this long without a call
    // about the menu, it counts as closed (menuClosed()).
    void setMenuIdleTimeout(int ms);
    static constexpr int defaultMenuIdleTimeoutMs = 30000;

    // The menu label with its underscores doubled, so that none reads as a mnemonic.
    static QString escapedLabel(const QString& text);
    // The tooltip's body as the hosts read it (a subset of HTML): the text shown as written,
    // line ends as line breaks.
    static QString toolTipMarkup(const QString& body);
    // Text for display: control characters (a NUL would cut the text on the bus) become
    // U+FFFD, so a name is shown whole. Line feeds are kept where `keepLineFeeds`.
    static QString displayText(const QString& text, bool keepLineFeeds = false);

    // Object paths and interfaces of the protocol.
    static constexpr const char* itemPath = "/StatusNotifierItem";
    static constexpr const char* menuPath = "/MenuBar";

  signals:
    // A registration (or the check for a host after it) has been answered.
    void registrationFinished();

  private slots:
    void onHostsChanged();

  private:
    friend class StatusNotifierObject;

    void start();
    void registerWithWatcher();
    bool handleItemMessage(const QDBusMessage& message);
    bool handleMenuMessage(const QDBusMessage& message);
    bool handleProperties(const QDBusMessage& message, bool menu);
    void emitItemSignal(const char* name, const QVariantList& args = {});
    void setRegistered(bool on);
    void checkHost();
    void menuActivity();
    const StatusMenuItem* findItem(int id) const;

    QDBusConnection bus_;
    QString id_;
    QString serviceName_;
    QString label_;
    QString toolTipTitle_;
    QString toolTipBody_;
    TrayIcon icon_;
    // icon_ as the tray takes it, made when it changes.
    QVariant iconPixmaps_;
    QVariant overlayPixmaps_;
    QVariant toolTipPixmaps_;
    std::vector<StatusMenuItem> items_;
    uint revision_ = 1;
    bool registered_ = false;
    bool menuShown_ = false;
    bool registering_ = false;
    bool accepted_ = false;
    QTimer* menuIdle_ = nullptr;
    QObject* itemObject_ = nullptr;
    QObject* menuObject_ = nullptr;
    QDBusServiceWatcher* watcher_ = nullptr;
};
