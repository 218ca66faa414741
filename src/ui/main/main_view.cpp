#include "ui/main/main_view.h"

#include "model/app_model.h"
#include "ui/kit/animations.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/textured_background.h"
#include "ui/kit/tour_spot.h"
#include "ui/main/banner_view.h"
#include "ui/main/main_widgets.h"
#include "ui/main/section_pages.h"
#include "ui/main/sidebar.h"
#include "ui/main/view_sync.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

MainView::MainView(AppModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    setMinimumHeight(560);
    auto* row = hbox(this, 0);
    sidebar_ = new Sidebar(model);
    row->addWidget(sidebar_);
    column_ = new QWidget;
    column_->setMinimumWidth(400);
    markTourSpot(column_, TourSpot::page);
    columnLayout_ = vbox(column_, 14, {18, 18, 18, 18});
    row->addWidget(column_, 1);

    sidebarTarget_ = model ? static_cast<int>(::width(model->sidebar())) : 0;
    sidebar_->setFixedWidth(sidebarTarget_);
    showIf(sidebar_, sidebarTarget_ > 0);
    slide_ = new QVariantAnimation(this);
    slide_->setDuration(200);
    slide_->setEasingCurve(KitEasing::easeInOut());
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        sidebar_->setFixedWidth(v.toInt());
    });
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        sidebar_->setFixedWidth(sidebarTarget_);
        showIf(sidebar_, sidebarTarget_ > 0);
    });

    queue_ = new SyncQueue(model, this, [this] { sync(); });
    sync();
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

    // Side panel: slides between the modes' widths.
    const int target = static_cast<int>(::width(m.sidebar()));
    if (target != sidebarTarget_) {
        const int from = sidebar_->isHidden() ? 0 : sidebar_->width();
        sidebarTarget_ = target;
        slide_->stop();
        if (target > 0) sidebar_->show();
        if (Animations::enabled() && isVisible()) {
            slide_->setStartValue(from);
            slide_->setEndValue(target);
            slide_->start();
        } else {
            sidebar_->setFixedWidth(target);
            showIf(sidebar_, target > 0);
        }
    }

    // Banner.
    if (const std::optional<Banner>& b = m.banner()) {
        if (!banner_) {
            QPointer<AppModel> mm(model_);
            banner_ = new BannerView(*b, [mm] {
                if (mm) mm->setBanner(std::nullopt);
            });
            columnLayout_->insertWidget(0, banner_);
        } else if (!(banner_->banner() == *b)) {
            banner_->setBanner(*b);
        }
    } else if (banner_) {
        retire(banner_);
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
            p = makePage(section);
            pages_[section] = p;
            columnLayout_->addWidget(p, 1);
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

QWidget* MainView::currentPage() const { return shown_ ? page(*shown_) : nullptr; }

QWidget* MainView::page(AppSection section) const {
    const auto it = pages_.find(section);
    return it == pages_.end() ? nullptr : it->second;
}

int MainView::sidebarWidth() const { return sidebar_->isHidden() ? 0 : sidebar_->width(); }

void MainView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    TexturedBackground::paint(p, QRectF(rect()));
}
