/*
 * Builds the welcome card's widgets in its constructor and passes each choice to a callback the
 * caller supplied. The readiness check runs first, since its answer decides whether the set-up
 * line is built at all. Clicks reach the callbacks through guarded(), and the Return and Enter
 * keys go by way of the tour button.
 */
#include "onboarding/welcome_card.h"

#include "foundation/brand.h"
#include "foundation/theme.h"
#include "onboarding/onboarding_buttons.h"
#include "ui/kit/brand_mark.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/sheets/sheet_parts.h"

#include <QBoxLayout>
#include <QPainter>
#include <QShortcut>

namespace {

// Calling an empty std::function throws, so an action left unset becomes a click that does
// nothing. The callback is captured by copy and doesn't depend on the argument living on.
std::function<void()> guarded(const std::function<void()>& f) {
    return [f] {
        if (f) f();
    };
}

}  // namespace

WelcomeCard::WelcomeCard(WelcomeActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    setFixedWidth(cardWidth);
    const ResolveCheck answer = actions_.check ? actions_.check() : ResolveCheck();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 32, 30, 32);
    column->setSpacing(0);
    column->addWidget(new BrandMark(52), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    auto* title = new KitLabel(QStringLiteral("Welcome to ") + Brand::name(), KitFont::font(19, QFont::Bold),
                               Theme::text);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    // The wrap width is the card's 380 less the 30 margin on both sides: 320.
    auto* blurb =
        new WrapText(QStringLiteral("It times your work in DaVinci Resolve by itself, and turns the "
                                    "hours into the numbers for your invoice."),
                     KitFont::font(13.5), Theme::muted, cardWidth - 60);
    blurb->setAlignment(Qt::AlignHCenter);
    column->addWidget(blurb);
    column->addSpacing(20);
    tour_ =
        new TourGradientButton(QStringLiteral("Take the tour \u00B7 2 minutes"), guarded(actions_.onTour));
    column->addWidget(tour_);
    column->addSpacing(12);
    skip_ = new PlainTextButton(QStringLiteral("Skip for now"), KitFont::font(12.5), Theme::muted,
                                guarded(actions_.onSkip));
    column->addWidget(skip_, 0, Qt::AlignHCenter);
    // setUp_ stays null when all is good, so callers of setUpButton() must test it.
    if (!answer.allGood()) {
        column->addSpacing(16);
        setUp_ = new PlainTextButton(QStringLiteral("DaVinci Resolve isn't connected yet. Set it up"),
                                     KitFont::font(11.5), Theme::idle, guarded(actions_.onSetUp),
                                     QStringLiteral("exclamationmark.triangle.fill"), 10, 6);
        column->addWidget(setUp_, 0, Qt::AlignHCenter);
    }

    // The tour is the panel's default choice.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // Return and the keypad's Enter are separate keys in Qt. The window context lets them work
        // without the tour button having focus.
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { tour_->click(); });
    }
}

void WelcomeCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::nsBG());
}
