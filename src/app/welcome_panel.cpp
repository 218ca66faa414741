/*
 * Lays out the welcome panel as two lines of text above three buttons and passes a press on to the
 * callback held for that choice.
 */
#include "app/welcome_panel.h"

#include "foundation/brand.h"
#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/pill_button.h"

#include <QBoxLayout>
#include <QPainter>

WelcomePanelView::WelcomePanelView(WelcomeActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(10);
    // The widgets are made without a parent; adding them to the layout of this view makes the view
    // their owner, which deletes them with it.
    layout->addWidget(new KitLabel(QStringLiteral("Welcome to ") + Brand::name(),
                                   Brand::wordmark(20), Theme::text));
    layout->addWidget(new KitLabel(Brand::slogan(), KitFont::font(12.5), Theme::muted));
    layout->addSpacing(8);
    // The handler holds its own copy of the callback, and an empty one makes the press do nothing,
    // where calling it would throw.
    auto run = [](const std::function<void()>& f) {
        return [f] {
            if (f) f();
        };
    };
    tour_ = new PillButton(std::nullopt, QStringLiteral("Take the Tour"), QString(), 300, 36,
                           run(actions_.onTour));
    setUp_ = new PillButton(std::nullopt, QStringLiteral("Set Up DaVinci Resolve\u2026"), QString(),
                            300, 36, run(actions_.onSetUp));
    skip_ = new PillButton(std::nullopt, QStringLiteral("Skip"), QString(), 300, 36,
                           run(actions_.onSkip));
    layout->addWidget(tour_);
    layout->addWidget(setUp_);
    layout->addWidget(skip_);
}

void WelcomePanelView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::bg());
}
