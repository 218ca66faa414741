#pragma once

// The main window's content: the side panel (unless hidden), the banner while one is up and
// the page of the chosen section, on the textured window background.

#include "model/app_section.h"

#include <QWidget>

#include <map>

class AppModel;
class BannerView;
class Sidebar;
class SyncQueue;
class QVBoxLayout;
class QVariantAnimation;

class MainView : public QWidget {
public:
    explicit MainView(AppModel* model, QWidget* parent = nullptr);

    void sync();
    Sidebar* sidebar() const { return sidebar_; }
    BannerView* banner() const { return banner_; }
    // The page shown now, and the page of a section once it was made.
    QWidget* currentPage() const;
    QWidget* page(AppSection section) const;
    // The side panel's width as laid out now (it slides between the modes' widths).
    int sidebarWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makePage(AppSection section);
    void syncSidebar();
    void placeSidebar();

    AppModel* model_;
    SyncQueue* queue_ = nullptr;
    Sidebar* sidebar_ = nullptr;
    QWidget* slot_ = nullptr;  // the room the side panel takes in the row
    QVariantAnimation* slide_ = nullptr;
    int sidebarTarget_ = 0;
    int slideKeep_ = 0;  // the width a panel coming or going keeps while it slides
    QWidget* column_ = nullptr;
    QVBoxLayout* columnLayout_ = nullptr;
    BannerView* banner_ = nullptr;
    std::map<AppSection, QWidget*> pages_;
    std::optional<AppSection> shown_;
};
