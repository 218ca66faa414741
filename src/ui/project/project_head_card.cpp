/*
 * Builds a project's head card once and from then on refreshes it in place. The constructor
 * creates the widgets, mostly with empty texts, and ends with sync(); setData() swaps the project
 * data and runs sync() again. sync() derives the figures f_ from the model and d_, compares them
 * with the previous ones and passes them to the widgets. The pill and the glow are painted by
 * callbacks that read f_ when they run, so they need a repaint after it changes. syncRingContent()
 * exchanges the widget inside the ring when the project's state changes.
 */
#include "ui/project/project_head_card.h"

#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/billing_trail.h"
#include "ui/kit/card_background.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/header_button.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/kit/pause_button.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/pulse_dot.h"
#include "ui/kit/shadow_layer.h"
#include "ui/kit/stat_card.h"
#include "ui/kit/symbols.h"
#include "ui/kit/tag.h"
#include "ui/project/phase_chips.h"
#include "ui/project/project_parts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

#include <cmath>

using namespace ProjectParts;

namespace {
// Used both to paint the pill's text and to measure it in sync(); the two must stay the same or
// the text no longer fits the pill.
QFont pillFont() {
    return KitFont::font(12, QFont::DemiBold);
}
}  // namespace

ProjectHeadCard::ProjectHeadCard(AppModel* model, const StatsProjectData& d, QWidget* parent)
    : QWidget(parent), model_(model), d_(d) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = column(0, this);
    auto* card = new CardBackground(18, true, false, std::nullopt, this);
    outer->addWidget(card);
    auto* col = column(14, card);
    col->setContentsMargins(18, 18, 18, 18);

    // Top row.
    topRow_ = row(8);
    pill_ = new PaintArea(card);
    pill_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pulse_ = new PulseDot(Theme::muted(), false, 8, pill_);
    // Reads f_ at paint time, so new figures show after a plain update(). The offsets 11, mark and
    // 7 are also summed in sync() for the pill's width.
    pill_->paint = [this](QPainter& p, const QRectF& r) {
        p.fillPath(KitPaint::capsule(r), KitPaint::faded(f_.pillColor, 0.15));
        double x = 11;
        if (f_.state == HeadFigures::State::completed) {
            const double box = Symbols::boxSize(10);
            Symbols::draw(p, QRectF(x, (r.height() - box) / 2, box, box), QStringLiteral("checkmark"), 10,
                          f_.pillColor, true);
            x += box + 7;
        } else {
            // Only leaves room: the dot is a child widget that draws itself, and sync() places it
            // at x = 11. 8 is its width, 7 the gap to the text.
            x += 8 + 7;
        }
        p.setFont(pillFont());
        p.setPen(f_.pillColor);
        p.drawText(QRectF(x, 0, r.width() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, f_.pillText);
    };
    topRow_->addWidget(pill_);
    topRow_->addStretch(1);
    topRow_->addSpacing(8);
    topRow_->addWidget(new HeaderButton(
        QStringLiteral("Project details…"), false,
        [this] {
            // The name is read from d_ at the click, not when the button is made, so the button
            // acts on the project set last.
            if (model_) model_->editBudget(d_.name);
        },
        card));
    topRow_->addWidget(new HeaderButton(
        QStringLiteral("Export…"), false,
        [this] {
            if (model_) model_->exportCSV(d_.name);
        },
        card));
    topRow_->addWidget(new IconButton(
        QStringLiteral("ellipsis"), QStringLiteral("More"), 30, 14, false, false, std::nullopt,
        [this] { popUpMenu(moreMenu()); }, card));
    col->addLayout(topRow_);

    // Name block.
    auto* names = column(5);
    names->addWidget(new Eyebrow(QStringLiteral("Project"), card));
    name_ = label(d.name, 22, QFont::Bold, Theme::text);
    names->addWidget(name_);
    auto* subRow = row(8);
    client_ = new Tag(QString(), std::nullopt, card);
    subRow->addWidget(client_);
    sub_ = label(QString(), 12, QFont::Normal, Theme::muted);
    subRow->addWidget(sub_, 1);
    names->addLayout(subRow);
    col->addLayout(names);

    // Ring row.
    auto* ringRow = row(18);
    // The ring sits in a holder whose layer paints the glow under the ring's own drawing.
    auto* holder = new QWidget(card);
    holder->setAttribute(Qt::WA_TranslucentBackground);
    holder->setFixedSize(76, 76);
    ring_ = new ProgressRing(0, Theme::dim(), 76, 6, nullptr, holder);
    ring_->setGeometry(0, 0, 76, 76);
    // The radius 38 is half of 76, which makes the shadow's shape a circle the size of the ring.
    // Flag and colour come from f_, so sync() has to call refresh() when either changes.
    glow_ = new ShadowLayer(holder, 24, [this](QPainter& p) {
        if (!f_.glow) return;
        Shadow::paint(p, QRectF(0, 0, 76, 76), 38, 6, QPointF(0, 0), KitPaint::faded(f_.ringColor, 0.35));
    });
    ringRow->addWidget(holder, 0, Qt::AlignVCenter);
    auto* figures = column(3);
    big_ = label(QString(), 44, QFont::Bold, Theme::text, KitFont::Design::monospaced);
    big_->setMinimumScale(0.6);
    big_->setTabular(true);
    figures->addWidget(big_);
    status_ = label(QString(), 13, QFont::DemiBold, Theme::muted);
    status_->setMinimumScale(0.8);
    figures->addWidget(status_);
    hint_ = label(QString(), 11, QFont::Normal, Theme::dim);
    figures->addWidget(hint_);
    ringRow->addLayout(figures, 1);
    ringRow->addSpacing(16);
    auto* tiles = row(10);
    totalTile_ =
        new StatCard(QStringLiteral("square.stack.3d.up.fill"), QStringLiteral("Project total"), QString(),
                     QString(), QColor(0xA9, 0x70, 0xFF), true, false, std::nullopt, std::nullopt, card);
    moneyTile_ = new StatCard(QStringLiteral("eurosign"), QStringLiteral("Earned"), QString(), QString(),
                              Theme::positive(), false, false, std::nullopt, std::nullopt, card);
    tiles->addWidget(totalTile_);
    tiles->addWidget(moneyTile_);
    ringRow->addLayout(tiles);
    col->addLayout(ringRow);

    chips_ = new PhaseChips(d.phases, card);
    col->addWidget(chips_);

    // Must stay last: sync() uses the widgets created above without checking them for null.
    sync();
}

void ProjectHeadCard::setData(const StatsProjectData& d) {
    // Replaced before sync(), which works out the new figures from d_.
    d_ = d;
    sync();
}

std::vector<MenuEntry> ProjectHeadCard::moreMenu() const {
    if (!model_) return {};
    return model_->projectMenu(d_.name, d_.completedAt.has_value(), true, false);
}

void ProjectHeadCard::reopen() {
    // Changes only the model; the card shows the new state once sync() runs again.
    if (model_) model_->setCompleted(d_.name, false);
}

// Keeps the widget in the ring's centre while the state stays the same and only updates it; a new
// state gets a new widget. `before` holds the figures shown until now, or null on the first run.
void ProjectHeadCard::syncRingContent(const HeadFigures* before) {
    if (contentState_ == f_.state) {
        // The casts tell which widget is in place: a pause button gets its look and help, a label
        // its percentage. The done button matches neither and needs no update.
        if (auto* pause = qobject_cast<PauseButton*>(ringContent_); pause && model_) {
            pause->setPaused(model_->showPlay());
            pause->setHelp(model_->playPauseHelp());
        }
        if (auto* text = qobject_cast<KitLabel*>(ringContent_)) {
            text->setText(f_.percentText);
            // The colour depends only on whether there is a quote, so it is set when that differs
            // from quoted_, the answer noted at the last run.
            if (!before || d_.cost.hasQuote() != quoted_) text->setColor(d_.cost.hasQuote() ? Theme::text : Theme::dim);
        }
        quoted_ = d_.cost.hasQuote();
        return;
    }
    quoted_ = d_.cost.hasQuote();
    contentState_ = f_.state;
    QWidget* content = nullptr;
    // The callbacks hold this guarded pointer instead of `this`: it turns null when the card is
    // destroyed, so a late click or timer finds nothing to act on.
    QPointer<ProjectHeadCard> self(this);
    switch (f_.state) {
        case HeadFigures::State::completed:
            content = new DoneButton(48, [self] {
                // The button may go with the next refresh; act after its click has returned.
                QTimer::singleShot(0, self, [self] {
                    if (self) self->reopen();
                });
            });
            break;
        case HeadFigures::State::live:
            content = new PauseButton(model_ && model_->showPlay(), 48,
                                      model_ ? std::optional<QString>(model_->playPauseHelp()) : std::nullopt,
                                      [self] {
                                          if (self && self->model_) self->model_->playPausePressed();
                                      });
            break;
        case HeadFigures::State::idle: {
            auto* text = label(f_.percentText, 15, QFont::Bold, d_.cost.hasQuote() ? Theme::text : Theme::dim,
                               KitFont::Design::rounded);
            text->setAlignment(Qt::AlignCenter);
            content = text;
            break;
        }
    }
    QWidget* old = ringContent_;
    ringContent_ = content;
    ring_->setContent(content);
    // Deleted only once control is back in the event loop, since the click that led here may still
    // be running inside the old button.
    if (old) old->deleteLater();
}

// Does nothing without a model, so the widgets then keep what they last showed.
void ProjectHeadCard::sync() {
    if (!model_) return;
    // The page follows the model every second: what did not change is neither set nor
    // repainted (each colour set and each ring move repaints, the ring over 0.6 s).
    const std::optional<HeadFigures> before = synced_ ? std::optional<HeadFigures>(f_) : std::nullopt;
    // The old figures were copied into `before` first, because this overwrites them.
    f_ = headFigures(*model_, d_);
    synced_ = true;
    // True for every member on the first run, when there is nothing to compare with, so each
    // guarded setter runs at least once.
    const auto changed = [&](auto member) { return !before || !(*before.*member == f_.*member); };

    // The state counts too, because the checkmark and the dot can differ in width. With the dot
    // and a text 60.4 wide: 11 + 8 + 7 + 60.4 + 11 = 97.4, so the pill is 98 wide.
    if (changed(&HeadFigures::pillText) || changed(&HeadFigures::pillColor) || changed(&HeadFigures::state)) {
        const QFontMetricsF fm(pillFont());
        const double markW = f_.state == HeadFigures::State::completed ? Symbols::boxSize(10) : 8;
        pill_->setFixedSize(int(std::ceil(11 + markW + 7 + fm.horizontalAdvance(f_.pillText) + 11)),
                            int(std::ceil(fm.height() + 10)));
        // Centres the dot in the pill: at a height of 26 it sits at y = 9.
        pulse_->move(11, (pill_->height() - 8) / 2);
        pill_->update();
    }
    // A completed project shows the painted checkmark in the dot's place.
    pulse_->setVisible(f_.state != HeadFigures::State::completed);
    pulse_->setFixedSize(8, 8);
    pulse_->setColor(f_.pillColor);
    // A live project whose time is not being counted keeps a still dot.
    pulse_->setActive(f_.state == HeadFigures::State::live && model_->isCounting());

    // The billing trail, while the project has a record and a billing step.
    const auto info = model_->projectInfos().find(d_.name);
    // The trail exists only while both conditions hold. It is created on first need, at index 1
    // right after the pill, and reused afterwards.
    if (info != model_->projectInfos().end() && f_.step) {
        if (!trail_) {
            trail_ = new BillingTrail(model_, d_.name, info->second, true, pill_->parentWidget());
            topRow_->insertWidget(1, trail_);
        } else {
            trail_->setProject(d_.name);
            trail_->setInfo(info->second);
        }
    } else if (trail_) {
        // Hidden at once because deleteLater() acts only later; the null pointer lets a following
        // run create a new trail.
        trail_->hide();
        trail_->deleteLater();
        trail_ = nullptr;
    }

    name_->setText(d_.name);
    client_->setVisible(d_.client.has_value());
    if (d_.client) client_->setText(*d_.client);
    sub_->setText(f_.subLine);

    if (changed(&HeadFigures::glow) || changed(&HeadFigures::ringColor)) glow_->refresh();
    // A move of the arc's end under a quarter of a device pixel is left for a later one (the
    // ring keeps the fraction it was given, so small moves add up).
    const double arcPixels = std::abs(ProgressRing::arcEnd(f_.ringFraction) - ProgressRing::arcEnd(ringSet_)) *
                             M_PI * ring_->width() * ring_->devicePixelRatioF();
    // At width 76 and a pixel ratio of 2, a difference of 1 between arc ends is about 478 device
    // pixels, so steps under roughly 0.0005 wait. Going to or from zero is passed on however small
    // the step, so an empty ring never lags behind.
    if (!before || !(arcPixels < 0.25) || (f_.ringFraction > 0) != (ringSet_ > 0)) {
        ringSet_ = f_.ringFraction;
        ring_->setFraction(ringSet_);
    }
    ring_->setColor(f_.ringColor);
    syncRingContent(before ? &*before : nullptr);

    big_->setText(f_.bigFigure);
    status_->setText(f_.statusText);
    if (changed(&HeadFigures::statusColor)) status_->setFixedColor(f_.statusColor);
    hint_->setText(f_.hint);
    // A hidden label takes no room in the layout, so an empty hint leaves no gap.
    hint_->setVisible(!f_.hint.isEmpty());

    totalTile_->setValue(f_.totalValue);
    totalTile_->setNote(f_.totalNote);
    moneyTile_->captionLabel()->setText(f_.moneyLabel.toUpper());
    moneyTile_->setValue(f_.moneyValue);
    moneyTile_->setNote(f_.moneyNote);
    moneyTile_->setColor(f_.moneyColor);
    // The value's colour is touched in two cases: the switch between coloured and plain, or a new
    // colour while it is coloured. While it is plain, a change of moneyColor reaches the tile
    // through setColor() above but not this label.
    if (changed(&HeadFigures::moneyValueColored) || (f_.moneyValueColored && changed(&HeadFigures::moneyColor))) {
        if (f_.moneyValueColored)
            moneyTile_->valueLabel()->setFixedColor(f_.moneyColor);
        else
            moneyTile_->valueLabel()->setColor(Theme::text);
    }
    moneyTile_->setFraction(f_.moneyFraction);
    moneyTile_->setChip(f_.moneyChip);

    chips_->setTotals(d_.phases);
    chips_->setVisible(!d_.phases.isEmpty());
}
