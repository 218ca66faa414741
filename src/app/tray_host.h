#pragma once

// The status item's tray, whichever the desktop offers now: the StatusNotifierItem while a
// watcher with a host shows it, else the X11 system tray while one runs, else none. Trays come
// and go (a panel starting after the application, a panel restarting): the host follows them,
// moving the item between the two, and tells with shownChanged().

#include "platform/status_notifier_item.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

class TrayHost : public StatusTray {
    Q_OBJECT
  public:
    // What the host stands on: the D-Bus item (may be null), and the X11 tray, made on demand
    // while `fallbackAvailable` says one runs.
    struct Parts {
        std::shared_ptr<StatusTray> item;
        std::function<bool()> fallbackAvailable;
        std::function<std::unique_ptr<StatusTray>()> makeFallback;
        // How often the X11 tray's presence is looked at again (it announces no changes here).
        int pollMs = 2000;
    };

    explicit TrayHost(Parts parts, QObject* parent = nullptr);
    // The desktop's own: the StatusNotifierItem on the session bus and QSystemTrayIcon.
    static std::shared_ptr<TrayHost> forDesktop(const QString& id);
    ~TrayHost() override;

    bool isShown() const override;
    void setIcon(const QImage& image) override;
    void setIcons(const TrayIcon& icon) override;
    void setLabel(const QString& label) override;
    void setToolTip(const QString& title, const QString& body) override;
    void setMenu(const std::vector<StatusMenuItem>& items) override;
    QRect geometry() const override;
    std::optional<bool> panelIsDark() const override;

    // Which tray shows the item now.
    enum class Showing { none, item, fallback };
    Showing showing() const;
    // Looks at the trays again (the poll does this too).
    void update();

  private:
    void connectTray(StatusTray* tray);
    void apply(StatusTray* tray);

    Parts parts_;
    std::unique_ptr<StatusTray> fallback_;
    QTimer* poll_ = nullptr;
    bool shown_ = false;
    std::optional<TrayIcon> icon_;
    QString label_, tipTitle_, tipBody_;
    std::vector<StatusMenuItem> menu_;
};
