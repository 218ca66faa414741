#include "ui/main/main_view.h"

#include "model/app_model.h"
#include "ui/kit/animations.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/page_ahead.h"
#include "ui/kit/page_scroll.h"
#include "ui/kit/textured_background.h"
#include "ui/kit/tour_spot.h"
#include "ui/main/banner_view.h"
#include "ui/main/main_widgets.h"
#include "ui/main/section_pages.h"
#include "ui/main/slide_fade.h"
#include "ui/main/sidebar.h"
#include "ui/kit/view_sync.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

namespace {

// Holds the side panel outside any layout, so that the panel can slide within it.
class SidebarSlot : public QWidget {
public:
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent*) override {
        if (onResize) onResize();
    }
};

}  // namespace

MainView::MainView(AppModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    setMinimumHeight(560);
    // The textured background covers the whole view, so nothing behind it is painted when
    // a small part repaints (the live dots' rings, many times a second).
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* row = hbox(this, 0);
    auto* slot = new SidebarSlot;
    slot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    slot_ = slot;
    sidebar_ = new Sidebar(model, slot_);
    slot->onResize = [this] { placeSidebar(); };
    row->addWidget(slot_);
    column_ = new QWidget;
    column_->setMinimumWidth(400);
    markTourSpot(column_, TourSpot::page);
    columnLayout_ = vbox(column_, 14, {18, 18, 18, 18});
    row->addWidget(column_, 1);

    sidebarTarget_ = model ? static_cast<int>(::width(model->sidebar())) : 0;
    slot_->setFixedWidth(sidebarTarget_);
    showIf(slot_, sidebarTarget_ > 0);
    showIf(sidebar_, sidebarTarget_ > 0);
    slide_ = new QVariantAnimation(this);
    slide_->setDuration(200);
    slide_->setEasingCurve(KitEasing::easeInOut());
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        slot_->setFixedWidth(v.toInt());
        placeSidebar();
    });
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        slideKeep_ = 0;
        slot_->setFixedWidth(sidebarTarget_);
        showIf(slot_, sidebarTarget_ > 0);
        showIf(sidebar_, sidebarTarget_ > 0);
        placeSidebar();
    });

    queue_ = new SyncQueue(model, this, [this] { sync(); });
    sync();
}

QWidget* MainView::addPage(AppSection section, bool ahead) {
    QWidget* p = makePage(section);
    p->hide();  // until the section shows
    // A page behind another rests, and catches up as it shows again.
    holdSyncsWhileHidden(p);
    pages_[section] = p;
    // A page made ahead joins the column's layout on its first show (see page_ahead.h).
    if (ahead)
        p->setParent(column_);
    else
        columnLayout_->addWidget(p, 1);
    return p;
}

void MainView::makeAhead(AppSection section) {
    if (!model_ || page(section)) return;
    QWidget* shown = currentPage();
    if (!isVisible() || !shown) {
        aheadDue_ = false;  // the window hid meanwhile: again once it shows
        return;
    }
    QPointer<QWidget> p = addPage(section, true);
    QTimer::singleShot(0, this, [this, p] {
        if (!p || p->isVisible()) return;
        const QWidget* now = currentPage();
        layOutAhead(p, now ? now->size() : column_->contentsRect().size());
        QTimer::singleShot(0, p, [p] { paintAhead(p); });
    });
}

QWidget* MainView::makePage(AppSection section) {
    switch (section) {
    case AppSection::tracker: return makeTrackerPage(model_);
    case AppSection::calendar: return makeCalendarPage(model_);
    case AppSection::stats: return makeStatsPage(model_);
    case AppSection::clients: return makeClientsPage(model_);
    case AppSection::settings: return makeSettingsPage(model_);
    }
    return nullptr;
}

void MainView::sync() {
    if (!model_) return;
    AppModel& m = *model_;

    syncSidebar();

    // Banner.
    if (const std::optional<Banner>& b = m.banner()) {
        if (!banner_) {
            QPointer<AppModel> mm(model_);
            banner_ = new BannerView(*b, [mm] {
                if (mm) mm->setBanner(std::nullopt);
            });
            columnLayout_->insertWidget(0, banner_);
            // The model brings a banner in on a spring of 0.4 s.
            QPointer<BannerView> bv(banner_);
            SlideFade::enter(banner_, 400, KitEasing::spring(), [bv](double t) {
                if (bv) bv->setRevealProgress(t);
            });
        } else if (!(banner_->banner() == *b)) {
            banner_->setBanner(*b);
        }
    } else if (banner_) {
        SlideFade::leave(banner_, 300);
        banner_ = nullptr;
    }

    // Page: made on first visit and kept.
    const AppSection section = m.section();
    if (shown_ != section) {
        if (shown_) {
            if (QWidget* old = page(*shown_)) old->hide();
        }
        QWidget* p = page(section);
        if (!p) {
            p = addPage(section, false);
        } else {
            if (columnLayout_->indexOf(p) < 0) columnLayout_->addWidget(p, 1);  // made ahead
            // A page shown again starts at its top, not where it was left.
            for (PageScroll* scroll : p->findChildren<PageScroll*>()) scroll->verticalScrollBar()->setValue(0);
        }
        p->show();
        shown_ = section;
    }

    // The tour's overlay, over everything while a step shows.
    if (m.tourStep() && !tourOverlay_ && tourOverlayFactory()) {
        tourOverlay_ = tourOverlayFactory()(model_, this);
        if (tourOverlay_) {
            tourOverlay_->setGeometry(rect());
            tourOverlay_->show();
        }
    } else if (!m.tourStep() && tourOverlay_) {
        // The tour ends: the overlay fades away (ease-out, 0.2 s) over the window it leaves.
        SlideFade::fadeOverClear(tourOverlay_, 200, KitEasing::easeOut());
        tourOverlay_->hide();
        tourOverlay_->deleteLater();
        tourOverlay_ = nullptr;
    }
    if (tourOverlay_) tourOverlay_->raise();
}

MainView::TourOverlayFactory& MainView::tourOverlayFactory() {
    static TourOverlayFactory factory;
    return factory;
}

void MainView::setTourOverlayFactory(TourOverlayFactory factory) { tourOverlayFactory() = std::move(factory); }

void MainView::syncSidebar() {
    // The panel slides in from and out to the leading edge keeping its width; between labels
    // and icons it narrows or widens in place.
    const int target = static_cast<int>(::width(model_->sidebar()));
    if (target == sidebarTarget_) return;
    const int from = slot_->isHidden() ? 0 : slot_->width();
    sidebarTarget_ = target;
    slide_->stop();
    slideKeep_ = (from == 0 || target == 0) ? std::max(from, target) : 0;
    if (target > 0) {
        slot_->show();
        sidebar_->show();
    }
    if (Animations::enabled() && isVisible() && from != target) {
        slide_->setStartValue(from);
        slide_->setEndValue(target);
        slide_->start();
    } else {
        slideKeep_ = 0;
        slot_->setFixedWidth(target);
        showIf(slot_, target > 0);
        showIf(sidebar_, target > 0);
    }
    placeSidebar();
}

void MainView::placeSidebar() {
    const int w = slot_->width();
    const int panel = slideKeep_ > 0 ? slideKeep_ : w;
    sidebar_->setFixedWidth(std::max(panel, 1));
    sidebar_->setGeometry(w - panel, 0, panel, slot_->height());
}

QWidget* MainView::currentPage() const { return shown_ ? page(*shown_) : nullptr; }

QWidget* MainView::page(AppSection section) const {
    const auto it = pages_.find(section);
    return it == pages_.end() ? nullptr : it->second;
}

int MainView::sidebarWidth() const { return slot_->isHidden() ? 0 : slot_->width(); }

void MainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!aheadDue_ && !page(AppSection::settings)) {
        aheadDue_ = true;
        QTimer::singleShot(settingsAheadMs, this, [this] { makeAhead(AppSection::settings); });
    }
    // The window manager takes a moment to map the window: the background is drawn meanwhile.
    TexturedBackground::prepare(size(), devicePixelRatioF());
}

void MainView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    TexturedBackground::paint(p, QRectF(rect()));
}
