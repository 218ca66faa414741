#pragma once

// The main window's content: the side panel (unless hidden), the banner while one is up and
// the page of the chosen section, on the textured window background.

#include "model/app_section.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class AppModel;
class BannerView;
class Sidebar;
class SyncQueue;
class QVBoxLayout;
class QVariantAnimation;

class MainView : public QWidget {
public:
    // How long after the window first shows the Settings page is made behind the page shown,
    // when it was not visited yet: its many wrapped footnotes make it the costliest page to
    // make and lay out, and made ahead its first visit costs what a later one does.
    static constexpr int settingsAheadMs = 3000;

    explicit MainView(AppModel* model, QWidget* parent = nullptr);

    void sync();
    Sidebar* sidebar() const { return sidebar_; }
    BannerView* banner() const { return banner_; }
    // The page shown now, and the page of a section once it was made.
    QWidget* currentPage() const;
    QWidget* page(AppSection section) const;
    // The side panel's width as laid out now (it slides between the modes' widths).
    int sidebarWidth() const;

    // Makes the guided tour's overlay over the whole content while a tour step shows (set once
    // by the application; without it nothing is laid over the content). The overlay covers its
    // parent and follows its size.
    using TourOverlayFactory = std::function<QWidget*(AppModel* model, QWidget* parent)>;
    static void setTourOverlayFactory(TourOverlayFactory factory);
    QWidget* tourOverlay() const { return tourOverlay_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makePage(AppSection section);
    // Adds a page made on its first visit, or ahead of it (hidden, out of the layout).
    QWidget* addPage(AppSection section, bool ahead);
    // Makes the page of `section` behind the shown one when it was not made yet: made on this
    // turn, laid out on the next and painted once on the one after (page_ahead.h).
    void makeAhead(AppSection section);
    static TourOverlayFactory& tourOverlayFactory();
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
    QPointer<QWidget> tourOverlay_;
    bool aheadDue_ = false;  // the Settings page is to be made ahead
};
