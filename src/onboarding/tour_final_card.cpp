/*
 * Shows the end of the tour and carries out the four ways to leave it. Start and add-client go
 * through the hooks from the model's controller, while Back and Replay set the step with the
 * model's tourGo. A missing model or missing hooks turn an action into nothing. The shadow is
 * handed to a ShadowLayer, and paintEvent draws it itself when that layer isn't active.
 */
#include "onboarding/tour_final_card.h"

#include "foundation/brand.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "onboarding/onboarding_buttons.h"
#include "ui/kit/brand_mark.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/pill_button.h"
#include "ui/kit/press_style.h"
#include "ui/kit/shadow_layer.h"
#include "ui/sheets/sheet_parts.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShortcut>

namespace {

constexpr double cardRadius = 20;

}  // namespace

TourFinalCard::TourFinalCard(AppModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    // The card has round corners, so the area outside its path must let what lies beneath show
    // through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(14);
    column->addWidget(new BrandMark(64), 0, Qt::AlignHCenter);
    column->addWidget(
        new KitLabel(QStringLiteral("You're ready to go"), KitFont::font(24, QFont::Bold), Theme::text), 0,
        Qt::AlignHCenter);
    auto* text = new WrapText(QStringLiteral("Open a project in DaVinci Resolve and ") + Brand::name() +
                                  QStringLiteral(" starts counting on its own. Add your first client and "
                                                 "their rate to see what your work earns."),
                              KitFont::font(13.5), Theme::muted, 320);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    // The button callbacks hold this guarded pointer, which turns null when the card is destroyed.
    // A callback that runs later then does nothing and never touches a deleted card.
    QPointer<TourFinalCard> self(this);
    start_ = new TourGradientButton(QStringLiteral("Start tracking"),
                                    [self] {
                                        if (self) self->startTracking();
                                    },
                                    {42, 11, 15, true});
    buttons->addWidget(start_);
    client_ =
        new PillButton(QStringLiteral("person.badge.plus"), QStringLiteral("Add your first client\u2026"),
                       QString(), std::nullopt, 40, [self] {
                           if (self) self->addFirstClient();
                       });
    buttons->addWidget(client_);
    column->addLayout(buttons);

    auto* links = new QHBoxLayout;
    links->setSpacing(16);
    links->addStretch(1);
    back_ = new PlainTextButton(QStringLiteral("Back"), KitFont::font(12.5), Theme::muted, [self] {
        if (self) self->back();
    });
    replay_ = new PlainTextButton(QStringLiteral("Replay tour"), KitFont::font(12.5), Theme::muted, [self] {
        if (self) self->replay();
    });
    links->addWidget(back_);
    links->addWidget(replay_);
    links->addStretch(1);
    column->addLayout(links);

    // Return is the card's default action.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // The shortcuts belong to the card and go away with it. They click the start button, so
        // the keyboard and the mouse run the same action.
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { start_->click(); });
    }

    // The callback reads rect() each time it draws, so the shadow follows the card's size after
    // the host resizes it.
    shadow_ = new ShadowLayer(this, 48, [this](QPainter& p) {
        Shadow::paint(p, QRectF(rect()), cardRadius, 24, QPointF(0, 10), QColor(0, 0, 0, 128));
    });
    // Any model change repaints the card; with the card as context, the connection ends when the
    // card does.
    if (model_) connect(model_, &AppModel::changed, this, [this] { update(); });
}

void TourFinalCard::startTracking() {
    if (!model_) return;
    if (auto hooks = model_->controller(); hooks && hooks->endTour) hooks->endTour();
}

void TourFinalCard::addFirstClient() {
    if (!model_) return;
    // The tour ends first, so the new client goes into the user's own data.
    auto hooks = model_->controller();
    // Without hooks neither part can run. With them, the two entries are tested apart, so a
    // missing endTour doesn't keep the editor from opening.
    if (!hooks) return;
    if (hooks->endTour) hooks->endTour();
    if (hooks->showClientEditor) hooks->showClientEditor(std::nullopt);
}

void TourFinalCard::back() {
    // The closing card is the last stop, at size - 1, so the stop before it is size - 2: with 18
    // stops the card is 17 and Back goes to 16.
    if (model_) model_->tourGo(static_cast<int>(model_->tourStops.size()) - 2);
}

void TourFinalCard::replay() {
    if (model_) model_->tourGo(0);
}

void TourFinalCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // This has to come before the panel is filled, or the shadow would darken the card's face.
    if (!shadow_->active()) shadow_->drawInto(p);
    // A pen 1 wide is centred on its path. Moving the path in by half a pixel keeps the whole
    // border within the widget, where it isn't cut off.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, cardRadius, cardRadius);
    p.fillPath(path, Theme::panel());
    p.setPen(QPen(Theme::border(), 1));
    p.drawPath(path);
}
