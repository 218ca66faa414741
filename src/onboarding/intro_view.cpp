/*
 * Builds and runs the three-step setup sheet. The constructor creates the header, the footer and
 * three stacked pages once; from then on sync() brings titles, button texts, rows and status line
 * in line with step_, checking_ and a fresh answer from the Resolve check. go() changes the step,
 * calls sync() and starts the animations, while checkAgain() and the model's changed signal lead
 * to sync() without moving the step. The page fade and the step dots run on separate
 * AnimatedValues, started together with the same length. Closing the sheet and starting the tour
 * are left to the callbacks handed in.
 */
#include "onboarding/intro_view.h"

#include "foundation/brand.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "onboarding/onboarding_buttons.h"
#include "ui/kit/brand_mark.h"
#include "ui/kit/header_button.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/sheet_card.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_scaffold.h"
#include "ui/kit/symbols.h"
#include "ui/main/slide_fade.h"
#include "ui/sheets/sheet_parts.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The three-stars glyph of the symbol font ("auto_awesome").
constexpr char16_t threeStars = 0xE65F;

// Steps count from 0; a value other than 0 and 1 gets the last title.
QString stepTitle(int step) {
    switch (step) {
        case 0:
            return QStringLiteral("Welcome to ") + Brand::name();
        case 1:
            return QStringLiteral("Connect to DaVinci Resolve");
        default:
            return QStringLiteral("How it works");
    }
}

// The step is shown counted from 1, so step 0 gives "Introduction · 1 of 3".
QString kindLine(int step) {
    return QStringLiteral("Introduction \u00B7 %1 of %2").arg(step + 1).arg(IntroView::steps);
}

// The step dots: the current step a wide capsule in the accent, the others small dots. The
// position moves between steps as the step changes, so the capsule narrows where it leaves
// and widens where it arrives.
class StepDots : public QWidget {
  public:
    explicit StepDots(std::function<double()> position, QWidget* parent = nullptr)
        : QWidget(parent), position_(std::move(position)) {
        // One wide dot of 16, two small ones of 6 and two gaps of 6 make 16 + 12 + 12 = 40. The
        // sum also holds during a move, because what one dot loses its neighbour gains.
        setFixedSize(16 + 6 * (IntroView::steps - 1) + 6 * (IntroView::steps - 1), 6);
    }
    // A dot is 16 wide when the position is on it and shrinks evenly to 6 once the position is a
    // full step away. At position 0.25 the three widths are 13.5, 8.5 and 6.
    static double widthOf(int i, double position) {
        return 6 + 10 * std::max(0.0, 1.0 - std::abs(position - i));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double at = position_();
        double x = 0;
        for (int i = 0; i < IntroView::steps; ++i) {
            const double w = widthOf(i, at);
            QPainterPath path;
            path.addRoundedRect(QRectF(x, 0, w, 6), 3, 3);
            // The colour follows the same closeness to the position as the width, so both change
            // together.
            const double on = std::max(0.0, 1.0 - std::abs(at - i));
            p.fillPath(path, KitPaint::mix(Theme::raised(), Theme::pause(), on));
            x += w + 6;
        }
    }

  private:
    std::function<double()> position_;
};

// A point of "How it works": the symbol on a tinted square, a title and a text.
class HowPoint : public QWidget {
  public:
    HowPoint(QString symbol, std::function<QColor()> tint, const QString& title, const QString& text)
        : symbol_(std::move(symbol)), tint_(std::move(tint)) {
        auto* row = new QHBoxLayout(this);
        // Keeps 46 on the left free of child widgets: 34 for the square that paintEvent draws and
        // a gap of 12. The minimum height set below is the square's, so a short text can't cut it
        // off.
        row->setContentsMargins(34 + 12, 0, 0, 0);
        row->setSpacing(0);
        auto* column = new QVBoxLayout;
        column->setSpacing(3);
        column->addWidget(new KitLabel(title, KitFont::font(13.5, QFont::DemiBold), Theme::text));
        column->addWidget(new WrapText(text, KitFont::font(12), Theme::muted, 360));
        row->addLayout(column, 1);
        setMinimumHeight(34);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF square(0, 0, 34, 34);
        // The tint is asked for at each painting, so a theme colour passed as a function isn't
        // frozen at construction. The square uses it at 16 percent opacity, the symbol as it is.
        QColor fill = tint_();
        fill.setAlphaF(0.16f);
        QPainterPath path;
        path.addRoundedRect(square, 9, 9);
        p.fillPath(path, fill);
        Symbols::draw(p, square, symbol_, 15, tint_(), true);
    }

  private:
    QString symbol_;
    std::function<QColor()> tint_;
};

}  // namespace

// The left margin of 30 holds the 20 wide state symbol drawn in paintEvent and a gap of 10. The
// row starts undetermined; setValue comes last because it colours fix_, which has to exist by
// then.
CheckRow::CheckRow(const QString& label, const QString& fix, QWidget* parent)
    : QWidget(parent), label_(label) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20 + 10, 0, 0, 0);
    row->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(new KitLabel(label, KitFont::font(13.5, QFont::DemiBold), Theme::text));
    fix_ = new WrapText(fix, KitFont::font(11.5), Theme::muted, 380);
    fix_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    fix_->setMinimumHeight(30);
    column->addWidget(fix_);
    row->addLayout(column, 1);
    setValue(std::nullopt);
}

// No value means the state isn't determined. Only the colour of the fix text changes, not its
// visibility, so the rows below don't move when an answer flips. The repaint is needed for the
// symbol, which paintEvent picks from value_.
void CheckRow::setValue(std::optional<bool> value) {
    value_ = value;
    // Shown when false or undetermined; transparent but keeping its room when true.
    const bool show = !(value && *value);
    fix_->setColor(show ? std::function<QColor()>(Theme::muted)
                        : std::function<QColor()>([] { return QColor(Qt::transparent); }));
    update();
}

// Repeats the condition used in setValue, since the text widget itself stays visible either way;
// the two have to change together. An undetermined row counts as showing its fix.
bool CheckRow::fixShown() const {
    return !(value_ && *value_);
}

void CheckRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, 20, 20);
    if (!value_)
        Symbols::draw(p, box, QStringLiteral("circle.dashed"), 17, Theme::dim());
    else if (*value_)
        Symbols::draw(p, box, QStringLiteral("checkmark.circle.fill"), 17, Theme::positive());
    else
        Symbols::draw(p, box, QStringLiteral("xmark.circle.fill"), 17, Theme::negative());
}

// The footer, the dots and the pages have to exist before the closing sync(), which writes to
// them. The button callbacks hold a guarded pointer to the view and do nothing once it is gone.
IntroView::IntroView(AppModel* model, std::function<ResolveCheck()> check, std::function<void()> onClose,
                     std::function<void()> onTour, QWidget* parent)
    : QWidget(parent),
      model_(model),
      check_(std::move(check)),
      onClose_(std::move(onClose)),
      onTour_(std::move(onTour)) {
    header_ = new SheetHeader(kindLine(0), stepTitle(0));

    auto* leading = new QWidget;
    auto* leadRow = new QHBoxLayout(leading);
    leadRow->setContentsMargins(0, 0, 0, 0);
    leadRow->setSpacing(14);
    // "Skip" and the tour button share one spot; the last step shows the tour button.
    auto* spot = new QWidget;
    auto* stack = new QStackedLayout(spot);
    // StackAll shows both buttons at once, so the layout doesn't choose between them; sync() does,
    // through their visibility.
    stack->setStackingMode(QStackedLayout::StackAll);
    QPointer<IntroView> self(this);
    skip_ = new PlainTextButton(QStringLiteral("Skip"), KitFont::font(13), Theme::muted, [self] {
        if (self && self->onClose_) self->onClose_();
    });
    tour_ = new PlainTextButton(
        QStringLiteral("Take the tour"), KitFont::font(13, QFont::DemiBold), Theme::pause,
        [self] {
            if (self && self->onTour_) self->onTour_();
        },
        QString(), 11, 5);
    // The glyph has to be set before the size is taken, because sizeHint() adds room for an icon
    // only when a symbol or glyph is present.
    tour_->setGlyph(threeStars);
    tour_->setFixedSize(tour_->sizeHint());
    skip_->setFixedSize(skip_->sizeHint());
    stack->addWidget(skip_);
    stack->addWidget(tour_);
    // As large as the larger button in each direction, so the dots beside it stay put when one
    // button replaces the other.
    spot->setFixedSize(std::max(skip_->width(), tour_->width()), std::max(skip_->height(), tour_->height()));
    leadRow->addWidget(spot);
    // Created before the dots, whose painting reads it. A change of the value only asks for a
    // repaint; the widths are worked out from the position at that time.
    dotPosition_ = new AnimatedValue(this, 0);
    dots_ = new StepDots([this] { return dotPosition_->value(); });
    dotPosition_->onChange = [this] { dots_->update(); };
    fadeIn_ = new AnimatedValue(this, 1);
    leadRow->addWidget(dots_, 0, Qt::AlignVCenter);

    footer_ = new SheetFooter(
        QString(), QStringLiteral("Next"), true, leading, false, true,
        [self] {
            // On the first step there is nothing to go back to, so the press is ignored.
            if (self && self->step_ > 0) self->go(self->step_ - 1);
        },
        [self] {
            if (!self) return;
            // Before the last step this moves on whatever the check says; on the last step it runs
            // the same onClose_ as "Skip".
            if (self->step_ < steps - 1)
                self->go(self->step_ + 1);
            else if (self->onClose_)
                self->onClose_();
        });

    auto* area = new QWidget;
    area->setFixedHeight(contentHeight);
    pagesArea_ = area;
    pages_ = new QStackedLayout(area);
    // The order of these three has to match the step numbers, because sync() uses step_ as the
    // page index. connectPage() also fills rows_, checkButton_ and status_, which sync() relies
    // on.
    pages_->addWidget(welcomePage());
    pages_->addWidget(connectPage());
    pages_->addWidget(howPage());
    auto* card = new SheetCard(std::nullopt, std::nullopt, 0, area);

    auto* scaffold = new SheetScaffold(500, header_, footer_, {card});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);

    if (model_) connect(model_, &AppModel::changed, this, &IntroView::scheduleSync);
    sync();
}

QWidget* IntroView::welcomePage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // Together with the stretch at the end, this centres the block vertically in the fixed page
    // height.
    column->addStretch(1);
    column->addWidget(new BrandMark(84), 0, Qt::AlignHCenter);
    column->addWidget(new KitLabel(Brand::name(), Brand::wordmark(30), Theme::text), 0, Qt::AlignHCenter);
    column->addWidget(new KitLabel(Brand::slogan(), KitFont::font(14, QFont::DemiBold), Theme::positive), 0,
                      Qt::AlignHCenter);
    auto* text =
        new WrapText(QStringLiteral("Tracks your time in DaVinci Resolve automatically, per project and "
                                    "task, and shows what each project earns."),
                     KitFont::font(13), Theme::muted, 380);
    text->setAlignment(Qt::AlignHCenter);
    text->setMaximumWidth(380);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget* IntroView::connectPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        new WrapText(Brand::name() + QStringLiteral(" reads which project is open in Resolve. Three "
                                                    "things need to be in place:"),
                     KitFont::font(12.5), Theme::muted, 430));
    // The positions are tied to sync(), which writes running to row 0, studio to row 1 and
    // scripting to row 2.
    rows_[0] = new CheckRow(QStringLiteral("DaVinci Resolve is running"),
                            QStringLiteral("Open DaVinci Resolve, then check again."));
    rows_[1] = new CheckRow(QStringLiteral("It's DaVinci Resolve Studio"),
                            QStringLiteral("The free version of Resolve doesn't allow other apps to connect. "
                                           "Studio is needed."));
    rows_[2] =
        new CheckRow(QStringLiteral("External scripting is set to Local"),
                     QStringLiteral("In Resolve: Preferences \u203A System \u203A General \u203A External "
                                    "scripting using: Local. Then restart Resolve."));
    for (CheckRow* row : rows_) column->addWidget(row);
    column->addStretch(1);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    QPointer<IntroView> self(this);
    checkButton_ = new HeaderButton(QStringLiteral("Check again"), true, [self] {
        if (self) self->checkAgain();
    });
    line->addWidget(checkButton_, 0, Qt::AlignVCenter);
    // Empty until the first sync(), which sets both its text and its colour.
    status_ = new WrapText(QString(), KitFont::font(11), Theme::dim, 330);
    line->addWidget(status_, 1, Qt::AlignVCenter);
    column->addLayout(line);
    return page;
}

QWidget* IntroView::howPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(
        new HowPoint(QStringLiteral("timer"), Theme::pause, QStringLiteral("Time counts while you work"),
                     QStringLiteral("Whenever a project is open in Resolve and you're at the computer. "
                                    "Idle time doesn't count, and neither do the first 2 minutes of a "
                                    "quick look at a project.")));
    column->addWidget(new HowPoint(
        QStringLiteral("eurosign.circle.fill"), Theme::positive, QStringLiteral("Clients, rates and quotes"),
        QStringLiteral("Add a client and a rate or quote to a project to see what it earns "
                       "and how much of the budget is left.")));
    // This point has a fixed colour, unlike the two above, which pass theme functions.
    column->addWidget(new HowPoint(
        QStringLiteral("plus.circle.fill"), [] { return QColor(0xE3, 0xB3, 0x41); },
        QStringLiteral("Filming, admin and pre-production"),
        QStringLiteral("Work outside Resolve can be added by hand, from a project's menu "
                       "or right on the calendar.")));
    column->addStretch(1);
    return page;
}

// Steps outside the range are clamped: go(5) ends at 2 and go(-1) at 0. If that is the step
// already shown, the sheet is only refreshed and no fade runs.
void IntroView::go(int step) {
    const int next = std::clamp(step, 0, steps - 1);
    if (next == step_) {
        sync();
        return;
    }
    // Cross-fade: the page shown now fades out over the next one, which fades in.
    SlideFade::fadeOverClear(pagesArea_, stepFadeMs, KitEasing::easeInOut());
    // The step changes only after the old page's fade has been started. sync() then switches the
    // stack, so currentWidget() below is already the new page.
    step_ = next;
    sync();
    // A fade still running from a step before ends where it is.
    fadeIn_->onChange = nullptr;
    // QWidget deletes an effect when it is replaced, so this clears what an interrupted fade left
    // behind and returns those pages to full opacity.
    for (int k = 0; k < pages_->count(); ++k) pages_->widget(k)->setGraphicsEffect(nullptr);
    QWidget* incoming = pages_->currentWidget();
    auto* effect = new QGraphicsOpacityEffect(incoming);
    effect->setOpacity(0);
    incoming->setGraphicsEffect(effect);
    // The handlers keep a guarded pointer to the page, not to the effect, and look the effect up
    // at each change, because a later step may have removed it.
    QPointer<QWidget> page(incoming);
    fadeIn_->setValue(0);
    fadeIn_->onChange = [this, page] {
        if (!page) return;
        if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(page->graphicsEffect())) e->setOpacity(fadeIn_->value());
    };
    fadeIn_->onFinished = [page] {
        if (page) page->setGraphicsEffect(nullptr);
    };
    fadeIn_->animateTo(1, stepFadeMs, KitEasing::easeInOut());
    // If no animation is running after the start, the effect goes at once, so the page can't stay
    // transparent.
    if (!fadeIn_->running()) incoming->setGraphicsEffect(nullptr);
    dotPosition_->animateTo(step_, stepFadeMs, KitEasing::easeInOut());
}

// A page carries an effect only while it fades in, so a page without one is fully opaque.
double IntroView::pageOpacity() const {
    const QWidget* page = pages_->currentWidget();
    const auto* e = page ? qobject_cast<const QGraphicsOpacityEffect*>(page->graphicsEffect()) : nullptr;
    return e ? e->opacity() : 1.0;
}

// The flag is set before the first sync() so the button reads "Checking…" at once. The 2500 ms are
// a display time, not the length of the check: with presses at 0 and 1000 ms, the label ends at
// 2500 ms, and the second timer at 3500 ms finds the flag already cleared.
void IntroView::checkAgain() {
    checking_ = true;
    sync();
    if (model_) model_->refresh();
    // Every press schedules its own reset; the first one ends "Checking…".
    QPointer<IntroView> self(this);
    QTimer::singleShot(checkingMs, this, [self] {
        if (!self) return;
        self->checking_ = false;
        self->sync();
    });
}

// Joins the changes signalled before the event loop comes round again into one sync(). The flag is
// cleared before sync() runs, so a change signalled during it queues another round instead of
// being lost.
void IntroView::scheduleSync() {
    if (syncQueued_) return;
    syncQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        syncQueued_ = false;
        sync();
    });
}

// Shares widthOf() with the painting, so both give the same figures. At rest on step 1 the result
// is 6, 16 and 6.
std::array<double, IntroView::steps> IntroView::dotWidths() const {
    std::array<double, steps> out{};
    for (int i = 0; i < steps; ++i) out[size_t(i)] = StepDots::widthOf(i, dotPosition_->value());
    return out;
}

// Asks the check once and uses that answer throughout, so rows, button text and status line agree
// with each other. Without a check function a default ResolveCheck is used.
void IntroView::sync() {
    const ResolveCheck answer = check_ ? check_() : ResolveCheck();
    header_->kindLabel()->setText(kindLine(step_));
    header_->setTitle(stepTitle(step_));
    footer_->setCancelTitle(step_ == 0 ? QString() : QStringLiteral("Back"));
    QString primary = QStringLiteral("Next");
    // An incomplete check changes only the wording of the button; it doesn't block the way on.
    if (step_ == 1 && !answer.allGood()) primary = QStringLiteral("Continue anyway");
    if (step_ == steps - 1) primary = QStringLiteral("Start tracking");
    footer_->setPrimaryTitle(primary);

    const bool last = step_ == steps - 1;
    skip_->setEnabled(!last);
    skip_->setVisible(!last);
    // Without a tour callback the last step shows neither button, and their spot stays empty at
    // its fixed size.
    const bool tour = last && bool(onTour_);
    tour_->setEnabled(tour);
    tour_->setVisible(tour);
    dots_->update();
    pages_->setCurrentIndex(step_);

    rows_[0]->setValue(answer.running);
    // While Resolve isn't running, the other two rows are set to undetermined whatever the answer
    // holds for them, so they show a dashed circle instead of a tick or a cross.
    rows_[1]->setValue(answer.running ? answer.studio : std::nullopt);
    rows_[2]->setValue(answer.running ? answer.scripting : std::nullopt);
    const QString title = checking_ ? QStringLiteral("Checking\u2026") : QStringLiteral("Check again");
    if (checkButton_->title() != title) checkButton_->setTitle(title);
    if (answer.allGood()) {
        status_->setText(QStringLiteral("All set. Open a project in Resolve and time starts counting."));
        status_->setColor(Theme::positive);
    } else {
        status_->setText(
            QStringLiteral("You can continue now and fix this later; tracking starts once Resolve "
                           "connects."));
        status_->setColor(Theme::dim);
    }
}
