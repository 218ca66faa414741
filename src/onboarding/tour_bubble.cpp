/*
 * Builds and paints the card for one tour step, and turns its buttons and the Return key into
 * moves through the tour. The constructor lays everything out once for a fixed step, so another
 * step needs another bubble. Button presses end in go() or skip(), which prefer the host's actions
 * and otherwise use the model. The painting helpers are static and take a rect, so a host can draw
 * the same surface and shadow itself.
 */
#include "onboarding/tour_bubble.h"

#include "foundation/theme.h"
#include "model/app_model.h"
#include "onboarding/onboarding_buttons.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_layout.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/shadow_layer.h"
#include "ui/sheets/sheet_parts.h"

#include <QPainter>
#include <QShortcut>

#include <cmath>

namespace {

constexpr int pad = 18;

// The row of progress dots: the shown step a wide capsule in the accent.
class TourDots : public QWidget {
  public:
    TourDots(int step, QWidget* parent = nullptr) : QWidget(parent), step_(step) {
        const int n = TourBubble::dotCount();
        // One capsule 12 wide, the other dots 5 wide, and a gap of 6 between neighbours: 17 dots
        // need 12 + 80 + 96 = 188. The widths and the gap in paintEvent must stay the same as
        // here.
        setFixedSize(12 + 5 * (n - 1) + 6 * (n - 1), 5);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        double x = 0;
        for (int i = 0; i < TourBubble::dotCount(); ++i) {
            const double w = i == step_ ? 12 : 5;
            p.fillPath(KitPaint::capsule(QRectF(x, 0, w, 5)), i == step_ ? Theme::pause() : Theme::raised());
            x += w + 6;
        }
    }

  private:
    int step_;
};

// The dot before each line.
class BulletDot : public QWidget {
  public:
    // The widget is taller than its dot, which is painted 6 down, so that a top-aligned dot sits
    // beside the first text line and not at its upper edge.
    explicit BulletDot(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(4, 10); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::pause());
        p.drawEllipse(QRectF(0, 6, 4, 4));
    }
};

}  // namespace

TourBubble::TourBubble(AppModel* model, int step, const TourStepInfo& info, QWidget* parent)
    : QWidget(parent), model_(model), step_(step) {
    setFixedWidth(bubbleWidth);
    // Mouse events the bubble doesn't handle stop here and don't reach the parent widget.
    setAttribute(Qt::WA_NoMousePropagation);

    const int inner = bubbleWidth - 2 * pad;
    auto* column = KitLayout::vbox(10, this, QMargins(pad, pad, pad, pad));

    auto* progress = KitLayout::hbox(6);
    progress->addWidget(new KitLabel(
        progressText(step), KitFont::tracked(10, QFont::Bold, KitFont::Design::monospaced, 1), Theme::pause));
    progress->addStretch(1);
    progress->addWidget(new TourDots(step));
    column->addLayout(progress);

    auto* title = new KitLabel(info.title, KitFont::font(16, QFont::Bold), Theme::text);
    column->addWidget(title);

    auto* bullets = new QWidget;
    // Steps with few lines still take 96 here, which keeps the card from shrinking with them.
    bullets->setMinimumHeight(96);
    auto* list = KitLayout::vbox(7, bullets);
    list->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    for (const QString& line : info.bullets) {
        auto* row = new QWidget;
        auto* h = KitLayout::hbox(8, row);
        h->addWidget(new BulletDot, 0, Qt::AlignTop);
        // The 12 is the dot's width of 4 plus the row spacing of 8, so text wraps at 360 - 36 - 12
        // = 312.
        h->addWidget(new WrapText(line, KitFont::font(12.5), Theme::muted, inner - 12), 1);
        list->addWidget(row);
    }
    column->addWidget(bullets);

    auto* buttons = KitLayout::hbox(12);
    skip_ = new PlainTextButton(QStringLiteral("Skip tour"), KitFont::font(12.5), Theme::muted,
                                [this] { skip(); });
    buttons->addWidget(skip_);
    buttons->addStretch(1);
    // The first step has nothing before it; back_ then stays null, and users of backButton() must
    // allow for that.
    if (step >= 1) {
        back_ = new PlainTextButton(QStringLiteral("Back"), KitFont::font(13), Theme::muted,
                                    [this] { go(step_ - 1); });
        buttons->addWidget(back_);
    }
    next_ = new TourGradientButton(QStringLiteral("Next"), [this] { go(step_ + 1); });
    const QFontMetricsF fm(KitFont::font(13.5, QFont::Bold));
    next_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The width comes from the measured label, rounded up, plus 36 for the space at its sides.
    next_->setFixedSize(int(std::ceil(fm.horizontalAdvance(QStringLiteral("Next")))) + 36, 34);
    buttons->addWidget(next_);
    column->addLayout(buttons);

    // Return moves on while the window showing the bubble has the keyboard.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // Return and the keypad's Enter are different keys in Qt, so each gets its own shortcut.
        // Both click the button and so take the same path as the mouse.
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { next_->click(); });
    }
}

QString TourBubble::progressText(int step) {
    // Steps count from 0 and the closing card is left out of the total: step 2 of 18 reads "3 OF
    // 17".
    return QStringLiteral("TOUR \u00B7 %1 OF %2").arg(step + 1).arg(int(Tour::steps().size()) - 1);
}

int TourBubble::dotCount() {
    return int(Tour::steps().size()) - 1;
}

// The step is passed on without a range check. With 18 steps, Next on step 16 asks for 17, the
// closing card.
void TourBubble::go(int step) {
    if (actions_.go) {
        actions_.go(step);
        return;
    }
    if (model_) model_->tourGo(step);
}

void TourBubble::skip() {
    if (actions_.skip) {
        actions_.skip();
        return;
    }
    if (!model_) return;
    // Both the controller's hooks and the endTour entry may be empty; skipping then does nothing.
    if (auto hooks = model_->controller(); hooks && hooks->endTour) hooks->endTour();
}

void TourBubble::paintShadow(QPainter& p, const QRectF& rect) {
    // The painter belongs to the host, so its state is put back after the shadow.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    Shadow::paint(p, rect, 16, 18, QPointF(0, 8), QColor(0, 0, 0, int(std::lround(0.45 * 255))));
    p.restore();
}

void TourBubble::paintSurface(QPainter& p, const QRectF& rect) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::continuousRect(rect, 16), Theme::panel());
    KitPaint::strokeInside(p, rect, 16, Theme::border(), 1);
}

void TourBubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintSurface(p, QRectF(rect()));
}
