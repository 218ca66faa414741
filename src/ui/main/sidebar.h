#pragma once

// The navigation column on the left of the main window: brand header with the labels/icons
// switch, one item per main page, "New project", the live box and Settings at the foot.

#include "model/app_section.h"
#include "model/menu_entry.h"
#include "ui/kit/press_style.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

class QSpacerItem;
class AppModel;
class IconButton;
class KitLabel;
class PulseDot;
class QLabel;
class SyncQueue;

// The pages listed at the top of the side panel, in order.
std::vector<AppSection> mainSections();
// The symbol name of a page.
QString icon(AppSection section);

class SideItem : public PressStyle {
public:
    SideItem(const QString& icon, const QString& title, std::function<void()> action,
             QWidget* parent = nullptr);
    void setIconsOnly(bool on);
    void setActive(bool on);
    bool active() const { return active_; }
    bool iconsOnly() const { return iconsOnly_; }
    QString title() const { return title_; }
    QSize sizeHint() const override;

protected:
    void drawButton(QPainter& p, const QRectF& frame) override;

private:
    QString icon_;
    QString title_;
    bool iconsOnly_ = false;
    bool active_ = false;
};

class Sidebar : public QWidget {
public:
    explicit Sidebar(AppModel* model, QWidget* parent = nullptr);

    void sync();
    SideItem* item(AppSection section) const;
    SideItem* newProjectItem() const { return newProject_; }
    QWidget* liveBox() const;  // the box of the current mode
    QString liveBoxText() const;
    std::vector<MenuEntry> contextMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void choose(AppSection section);

    AppModel* model_;
    SyncQueue* queue_ = nullptr;
    // The mode drawn: a hidden panel keeps the look it had while it slides out.
    SidebarMode drawn_ = SidebarMode::open;
    QWidget* openHeader_ = nullptr;
    IconButton* iconsToggle_ = nullptr;
    IconButton* labelsToggle_ = nullptr;
    std::vector<std::pair<AppSection, SideItem*>> items_;
    SideItem* newProject_ = nullptr;
    SideItem* settings_ = nullptr;
    QWidget* openLive_ = nullptr;
    PulseDot* openDot_ = nullptr;
    KitLabel* openState_ = nullptr;
    KitLabel* openName_ = nullptr;
    KitLabel* openTimer_ = nullptr;
    QWidget* iconLive_ = nullptr;
    PulseDot* iconDot_ = nullptr;
    QLayout* column_ = nullptr;
    QSpacerItem* liveGap_ = nullptr;
    // The panel's look, drawn once per size, pixel ratio and appearance: the live box's dot
    // and timer repaint small parts of it many times a second.
    QImage look_;
    bool lookDark_ = false;
};
