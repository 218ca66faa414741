/*
 * Builds the mini timer card and keeps it in step with the model. sync() copies the model's state
 * into the child widgets; the constructor runs it once and the SyncQueue later. Button clicks and
 * mouse gestures go the other way, to the model or its controller. The press, move and release
 * handlers share pressed_, dragging_ and pressAt_ to tell a drag from a still press. Painting
 * copies a cached pixmap that holds just the background, since texts and buttons are child
 * widgets.
 */
#include "ui/main/mini_view.h"

#include "foundation/brand.h"
#include "foundation/desktop_words.h"
#include "foundation/numbers.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/kit/pause_button.h"
#include "ui/kit/pulse_dot.h"
#include "ui/kit/symbols.h"
#include "ui/main/main_widgets.h"
#include "ui/kit/view_sync.h"

#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

QString miniInfoLine(const AppModel& model) {
    // A banner outranks everything else, the project included; without a project the tracker's own
    // message fills the line.
    if (const auto& banner = model.banner()) return banner->title;
    const TrackerStatus& status = model.status();
    if (!status.project) return status.message;
    QString text = *status.project;
    // Takes just the first word of the revision's title: one reading "A B" adds "A", one without a
    // space is added whole.
    if (const auto& rev = model.liveRevision()) text += QStringLiteral("  ·  ") + rev->title.section(' ', 0, 0);
    return text;
}

MiniFullButton::MiniFullButton(std::function<void()> action, QWidget* parent) : PressStyle(150, 0, parent) {
    setAction(std::move(action));
    setToolTip(QStringLiteral("Full window"));
    setCursor(Qt::PointingHandCursor);
    const int side = int(std::ceil(Symbols::boxSize(11)));
    setFixedSize(side, side);
}

void MiniFullButton::drawButton(QPainter& p, const QRectF& frame) {
    // Muted at rest, the text colour while hovered.
    const QColor rest = Theme::muted(), hover = Theme::text();
    // Mixes each channel linearly, alpha included: with 0.4 at rest and 0.8 hovered, half way
    // gives 0.4 + 0.4 × 0.5 = 0.6.
    const double t = hoverProgress();
    const QColor c = QColor::fromRgbF(rest.redF() + (hover.redF() - rest.redF()) * t,
                                      rest.greenF() + (hover.greenF() - rest.greenF()) * t,
                                      rest.blueF() + (hover.blueF() - rest.blueF()) * t,
                                      rest.alphaF() + (hover.alphaF() - rest.alphaF()) * t);
    Symbols::draw(p, frame, QStringLiteral("arrow.up.left.and.arrow.down.right"), 11, c);
}

MiniView::MiniView(AppModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedSize(230, 96);
    // The button closures hold a guarded pointer, which turns null when the model is destroyed, so
    // a late click does nothing.
    QPointer<AppModel> m(model);
    auto* col = vbox(this, 1, {12, 8, 12, 8});
    auto* status = new QWidget;
    auto* sr = hbox(status, 5);
    dot_ = new PulseDot(Theme::off(), false, 8);
    sr->addWidget(dot_);
    state_ = label({}, 10, QFont::Bold, Theme::off);
    sr->addWidget(state_, 1);
    pause_ = new PauseButton(false, 20, std::nullopt, [m] {
        if (m) m->playPausePressed();
    });
    sr->addWidget(pause_);
    // Reads project_ at click time, so it reopens the project the last sync() showed; with none
    // the name is empty and the click is dropped.
    done_ = new DoneButton(20, [this, m] {
        if (m && !project_.isEmpty()) m->setCompleted(project_, false);
    });
    sr->addWidget(done_);
    full_ = new MiniFullButton([m] {
        if (m) m->setMode(Mode::full);
    });
    auto* full = full_;
    sr->addWidget(full);
    col->addWidget(status);
    clock_ = label({}, 22, QFont::Bold, Theme::text, true);
    col->addWidget(clock_);
    auto* infoRow = new QWidget;
    auto* ir = hbox(infoRow, 6);
    info_ = label({}, 11, QFont::Normal, Theme::muted);
    ir->addWidget(info_, 1);
    pill_ = label({}, 10, QFont::Bold, Theme::muted);
    ir->addWidget(pill_);
    col->addWidget(infoRow);
    col->addStretch(1);
    // The texts let presses through to the card, which drags; the status row itself does not
    // (that would take its buttons' clicks and hover too), it passes on what it does not use.
    for (QWidget* w :
         {static_cast<QWidget*>(dot_), static_cast<QWidget*>(state_), static_cast<QWidget*>(clock_),
          static_cast<QWidget*>(info_), static_cast<QWidget*>(pill_), infoRow})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    queue_ = new SyncQueue(model, this, [this] { sync(); });
    // sync() dereferences the child widgets, so it may run only once they all exist; the direct
    // call fills the card without waiting for a model change.
    sync();
}

void MiniView::sync() {
    if (!model_) return;
    AppModel& m = *model_;
    const TrackerStatus& status = m.status();
    project_ = status.project.value_or(QString());
    const QColor live = m.liveColor();
    dot_->setColor(live);
    dot_->setActive(m.isCounting());
    state_->setText(m.stateLabel());
    state_->setFixedColor(live);
    const bool completed = status.state == TrackState::completed;
    // Done and pause exclude each other: a completed project offers reopening, an open one
    // pausing, and no project neither.
    showIf(done_, status.project && completed);
    showIf(pause_, status.project && !completed);
    pause_->setPaused(m.showPlay());
    pause_->setHelp(m.playPauseHelp());
    clock_->setText(m.timerText());
    clock_->setColor(status.project ? std::function<QColor()>(Theme::text) : std::function<QColor()>(Theme::dim));
    info_->setText(miniInfoLine(m));
    const auto& banner = m.banner();
    info_->setTextFont(KitFont::font(11, banner ? QFont::Bold : QFont::Normal));
    // Set on both paths, so the banner's colour is undone once the banner is gone.
    if (!banner) info_->setColor(Theme::muted);
    else info_->setFixedColor(banner->over ? Theme::negative() : colorFromHex(0xD98A1E));
    const auto& budget = m.liveBudget();
    const bool pill = budget && budget->hasBudget();
    showIf(pill_, pill);
    // A hidden pill keeps its old text, which is why pillText() checks isHidden() first.
    if (pill) {
        pill_->setText(budget->pill());
        pill_->setFixedColor(budget->color());
    }
}

std::vector<MenuEntry> MiniView::contextMenu() {
    QPointer<AppModel> m(model_);
    return {MenuEntry::item(QStringLiteral("Full window"),
                            [m] {
                                if (m) m->setMode(Mode::full);
                            }),
            MenuEntry::item(DesktopWords::adapt(QStringLiteral("Menu bar only")),
                            [m] {
                                if (m) m->setMode(Mode::menubar);
                            }),
            MenuEntry::separator,
            MenuEntry::item(QStringLiteral("Quit ") + Brand::name(), [] { QApplication::quit(); })};
}

QString MiniView::stateText() const { return state_->text(); }
QString MiniView::clockText() const { return clock_->text(); }
QString MiniView::infoText() const { return info_->text(); }
QString MiniView::pillText() const { return pill_->isHidden() ? QString() : pill_->text(); }
bool MiniView::pauseShown() const { return !pause_->isHidden(); }
bool MiniView::doneShown() const { return !done_->isHidden(); }

void MiniView::paintEvent(QPaintEvent* event) {
    // The card is drawn once per size, pixel ratio and colours, and copied from then on: the
    // live dot's pulse repaints a small part of it many times a second.
    const qreal dpr = devicePixelRatioF();
    const QColor fill = Theme::panel(), high = Theme::highlight(), edge = Theme::border();
    // Counts in device pixels: 230 × 96 at a ratio of 1.5 gives 345 × 144. The first paint finds
    // an empty pixmap, whose size differs, so it builds the card.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (card_.size() != pixels || card_.devicePixelRatio() != dpr || cardColors_ != std::array{fill, high, edge}) {
        card_ = QPixmap(pixels);
        // Set before painting starts, so the painter works in the widget's own units and the same
        // rectangle and radius serve at any ratio.
        card_.setDevicePixelRatio(dpr);
        // A new pixmap's content is undefined, and the corners outside the rounded path are not
        // painted over.
        card_.fill(Qt::transparent);
        cardColors_ = {fill, high, edge};
        QPainter p(&card_);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        const QPainterPath path = KitPaint::continuousRect(r, 12);
        p.fillPath(path, fill);
        QLinearGradient hi(r.topLeft(), r.bottomLeft());
        hi.setColorAt(0, high);
        // The highlight is gone at half height, y = 48; the edge is stroked after it so that it
        // lies on top.
        hi.setColorAt(0.5, Qt::transparent);
        KitPaint::strokeInside(p, r, 12, hi, 1);
        KitPaint::strokeInside(p, r, 12, edge, 1);
    }
    QPainter p(this);
    p.setClipRegion(event->region());
    p.drawPixmap(0, 0, card_);
}

void MiniView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    dragging_ = false;
    pressAt_ = event->position();
    event->accept();
}

void MiniView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    const QPointF d = event->position() - pressAt_;
    // A jitter under two units is no drag: (1, 1) is about 1.41 and waits, (2, 0) starts. Once
    // dragging_ is set the distance no longer matters, so the card can be moved back to where it
    // started.
    if (!dragging_ && std::hypot(d.x(), d.y()) < 2) return;
    dragging_ = true;
    if (model_)
        if (auto c = model_->controller(); c && c->dragMini) c->dragMini();
    event->accept();
}

void MiniView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        if (model_)
            if (auto c = model_->controller(); c && c->endDragMini) c->endDragMini();
    }
    event->accept();
}

// Qt sends this in place of the second press, so pressed_ is still false and the release that
// follows is ignored by the handler above.
void MiniView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && model_) model_->setMode(Mode::full);
    event->accept();
}

void MiniView::contextMenuEvent(QContextMenuEvent* event) {
    popUpMenu(contextMenu(), event->globalPos());
    event->accept();
}
