/*
 * Shows the tracker's current project with its state, timer, money, today's split and the actions
 * on it. The constructor builds the parts once and ties the buttons to the model; from then on
 * sync() re-reads the model and sets texts, colours and visibility. Model changes reach sync()
 * through a SyncQueue, which merges a burst into one call. Colours that can ease are gathered
 * during sync() and handed to syncMotion(), which decides between easing and jumping. The progress
 * ring lies outside the layouts, so eventFilter() and placeRing() keep it over its placeholder.
 */
#include "ui/main/live_card.h"

#include "foundation/desktop_words.h"
#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/numbers.h"
#include "foundation/settings.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/category_bar.h"
#include "ui/kit/category_legend.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/kit/pause_button.h"
#include "ui/kit/pill_button.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/pulse_dot.h"
#include "ui/kit/stat_card.h"
#include "ui/kit/tag.h"
#include "ui/kit/tour_spot.h"
#include "ui/main/billing_trail.h"
#include "ui/main/live_texts.h"
#include "ui/main/main_widgets.h"
#include "ui/main/slide_fade.h"
#include "ui/kit/view_sync.h"
#include "ui/sheets/sheet_parts.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace {

// Wraps one colour as the function that setFill() takes. It is captured by value and stays the
// same until the next setFill(), whereas a Theme function is asked anew at each call.
std::function<QColor()> fixed(const QColor& c) {
    return [c] { return c; };
}

}  // namespace

LiveCard::LiveCard(AppModel* model, QWidget* parent)
    : CardBackground(18, true, false, std::nullopt, parent), model_(model) {
    // The buttons' actions hold the model through this pointer and test it first, so a click after
    // the model is gone does nothing.
    QPointer<AppModel> m(model);
    auto* col = vbox(this, 14, {18, 18, 18, 18});
    markTourSpot(this, TourSpot::liveCard);

    // Top row.
    auto* top = new QWidget;
    auto* topRow = hbox(top, 8);
    // The capsule is the state's colour at 15 % under the label in the full colour (the colour
    // tween keeps both so); "Not Tracking", the first state, moves no colour.
    auto* pill = new FillBox(0, [] { return KitPaint::faded(Theme::off(), 0.15); });
    pill->setCapsule(true);
    pill_ = pill;
    markTourSpot(pill, TourSpot::statusPill);
    auto* pillRow = hbox(pill, 7, {11, 5, 11, 5});
    pillDot_ = new PulseDot(Theme::off(), false, 8);
    pillRow->addWidget(pillDot_);
    pillText_ = label({}, 12, QFont::DemiBold, Theme::off);
    pillRow->addWidget(pillText_);
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    topRow->addWidget(pill);
    // Starts with an empty project and info; sync() fills it in once the project has a billing
    // step and hides it otherwise.
    trail_ = new BillingTrail(model, QString(), ProjectInfo{}, true);
    topRow->addWidget(trail_);
    topRow->addStretch(1);
    auto* buttons = new FillBox(10, {});
    buttons->setOutline(Theme::border);
    markTourSpot(buttons, TourSpot::modeButtons);
    auto* br = hbox(buttons, 2, {2, 2, 2, 2});
    br->addWidget(new IconButton(QStringLiteral("gearshape"), QStringLiteral("Settings"), 30, 14, false, false,
                                 std::nullopt, [m] {
                                     if (!m) return;
                                     // The controller and its callback may each be unset, and the
                                     // button then does nothing.
                                     if (auto c = m->controller(); c && c->popUpSettingsMenu) c->popUpSettingsMenu();
                                 }));
    // The help text depends on the pinned state, so it is left empty here and set by sync().
    pin_ = new IconButton(QStringLiteral("pin"), QString(), 30, 14, false, false, std::nullopt, [m] {
        if (m) m->togglePin();
    });
    br->addWidget(pin_);
    menubar_ = new IconButton(QStringLiteral("menubar.rectangle"),
                              DesktopWords::adapt(QStringLiteral("Menu bar only")), 30, 14, false, false,
                              std::nullopt, [m] {
                                  if (m) m->setMode(Mode::menubar);
                              });
    br->addWidget(menubar_);
    miniBtn_ = new IconButton(QStringLiteral("pip"), QStringLiteral("Mini timer"), 30, 14, false, false,
                              std::nullopt, [m] {
                                  if (m) m->setMode(Mode::mini);
                              });
    br->addWidget(miniBtn_);
    topRow->addWidget(buttons);
    col->addWidget(top);

    // Title block.
    auto* titleBox = new QWidget;
    auto* tb = vbox(titleBox, 5);
    eyebrow_ = new Eyebrow(QStringLiteral("Now tracking"));
    tb->addWidget(eyebrow_);
    title_ = label({}, 22, QFont::Bold, Theme::text);
    tb->addWidget(title_);
    subtitleRow_ = new QWidget;
    auto* sr = hbox(subtitleRow_, 8);
    client_ = new Tag(QString());
    sr->addWidget(client_);
    revision_ = label({}, 12, QFont::Normal, Theme::muted);
    sr->addWidget(revision_);
    sr->addStretch(1);
    tb->addWidget(subtitleRow_);
    col->addWidget(titleBox);

    // Timer row.
    timerRow_ = new QWidget;
    auto* tr = hbox(timerRow_, 18);
    // The pause and the done button are both children of this box and both 48 in size; sync()
    // shows one or the other.
    auto* centre = new QWidget;
    centre->setFixedSize(48, 48);
    pause_ = new PauseButton(false, 48, std::nullopt, [m] {
        if (m) m->playPausePressed();
    }, centre);
    // project_ is read at the click instead of being captured, so the action applies to the
    // project shown at that moment. It is empty while no project is open.
    done_ = new DoneButton(48, [this, m] {
        if (m && !project_.isEmpty()) m->setCompleted(project_, false);
    }, centre);
    // The ring lies on the card itself over its place in the row, so that its glow may reach
    // into the card's padding instead of being cut at the row's edge.
    ringSpot_ = new QWidget;
    ringSpot_->setFixedSize(76, 76);
    tr->addWidget(ringSpot_);
    ring_ = new ProgressRing(0, Theme::dim(), 76, 6, centre, this);
    // Two widgets are watched because the ring's place on the card is the sum of two offsets, the
    // placeholder's in the row and the row's in the card. When a part above grows and pushes the
    // row down, only the row gets a Move event.
    ringSpot_->installEventFilter(this);
    timerRow_->installEventFilter(this);
    auto* clockCol = new QWidget;
    auto* cc = vbox(clockCol, 3);
    clock_ = label({}, 48, QFont::Bold, Theme::text, true);
    clock_->setMinimumScale(0.6);
    cc->addWidget(clock_);
    second_ = label({}, 13, QFont::DemiBold, Theme::muted);
    second_->setMinimumScale(0.8);
    cc->addWidget(second_);
    cost_ = label({}, 11, QFont::Normal, Theme::muted);
    cost_->setMinimumScale(0.8);
    cost_->setToolTip(QStringLiteral("Pre-production + filming + post-production"));
    cc->addWidget(cost_);
    clockCol->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    clockCol->setMinimumWidth(150);
    tr->addWidget(clockCol, 1);
    tr->addSpacing(16);
    auto* tiles = new QWidget;
    auto* tl = hbox(tiles, 10);
    timeTile_ = new StatCard(QStringLiteral("square.stack.3d.up.fill"), QStringLiteral("Project total"),
                             QStringLiteral("0m"), QString(), colorFromHex(0xA970FF), true, false);
    tl->addWidget(timeTile_);
    // This tile and retainerTile_ share one role: sync() shows the retainer's tile when the client
    // has a retainer and this one otherwise.
    moneyTile_ = new StatCard(QStringLiteral("eurosign"), QStringLiteral("Earned"), QStringLiteral("–"),
                              QStringLiteral("no quote"), Theme::positive(), false, false);
    tl->addWidget(moneyTile_);
    retainerTile_ = new StatCard(QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Earned"),
                                 QStringLiteral("Retainer"), QString(), Theme::positive(), false, true);
    tl->addWidget(retainerTile_);
    tiles->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    markTourSpot(tiles, TourSpot::statCards);
    tr->addWidget(tiles);
    col->addWidget(timerRow_);

    // The tracker's explanation wraps onto as many lines as it needs.
    message_ = new WrapText(QString(), KitFont::font(12), Theme::muted, 600);
    col->addWidget(message_);

    // Bottom area.
    completedNote_ = label(QStringLiteral("Not counted while completed. Click the check to reopen it."), 12,
                           QFont::Normal, Theme::muted);
    col->addWidget(completedNote_);
    trackAgain_ = new PillButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Track this project again"),
                                 QString(), std::nullopt, 36, [this, m] {
                                     if (m && !project_.isEmpty()) m->trackAgain(project_);
                                 });
    trackAgain_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    col->addWidget(trackAgain_, 0, Qt::AlignLeft);
    todayBox_ = new QWidget;
    auto* tdb = vbox(todayBox_, 7);
    todayBar_ = new CategoryBar({}, 0, 0, Theme::ThemeColor::raised, 6);
    tdb->addWidget(todayBar_);
    legend_ = new CategoryLegend({}, QStringLiteral("Today"), 11);
    tdb->addWidget(legend_);
    nothingYet_ = new QWidget;
    auto* ny = hbox(nothingYet_, 12);
    ny->addWidget(label(QStringLiteral("Today"), 12, QFont::DemiBold, Theme::text));
    ny->addWidget(label(QStringLiteral("nothing yet"), 12, QFont::Normal, Theme::dim));
    ny->addStretch(1);
    tdb->addWidget(nothingYet_);
    col->addWidget(todayBox_);
    addRow_ = new QWidget;
    markTourSpot(addRow_, TourSpot::addButtons);
    auto* ar = hbox(addRow_, 8);
    ar->addWidget(new PillButton(QStringLiteral("plus"), QStringLiteral("Add admin, filming, revision…"),
                                 QStringLiteral("Add time by hand or start a new revision"), std::nullopt, 42,
                                 [this, m] {
                                     if (m && !project_.isEmpty()) popUpMenu(m->addMenu(project_));
                                 }),
                  1);
    ar->addWidget(new PillButton(QStringLiteral("ellipsis"), QString(), QStringLiteral("More"), 48, 42, [this, m] {
        if (m && !project_.isEmpty()) popUpMenu(m->projectMenu(project_, false, false, true));
    }));
    col->addWidget(addRow_);

    // The tweens have to exist before the first sync() below, because syncMotion() uses all three
    // without testing them.
    pillTween_ = std::make_unique<ColorTween>(this, Theme::off(), [this](const QColor& c) {
        pillDot_->setColor(c);
        pillText_->setFixedColor(c);
        static_cast<FillBox*>(pill_)->setFill(fixed(KitPaint::faded(c, 0.15)));
    });
    secondTween_ = std::make_unique<ColorTween>(this, Theme::muted(), [this](const QColor& c) { second_->setFixedColor(c); });
    tileTween_ = std::make_unique<ColorTween>(this, Theme::positive(), [this](const QColor& c) {
        moneyTile_->setColor(c);
        // While there is no sum the value is a dash in the text colour, which a running tween must
        // not paint over.
        if (tileValueColoured_) moneyTile_->valueLabel()->setFixedColor(c);
    });

    // Later changes wait for the next event-loop turn, but the first sync() runs directly, so the
    // card is filled by the time the constructor returns.
    queue_ = new SyncQueue(model, this, [this] { sync(); });
    sync();
}

LiveCard::~LiveCard() = default;

bool LiveCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ringSpot_ || watched == timerRow_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        // The ring is a child of the card and not of the row, so hiding the row would leave it
        // standing; placeRing() copies the row's state.
        case QEvent::Show:
        case QEvent::Hide:
            placeRing();
            break;
        default: break;
        }
    }
    return CardBackground::eventFilter(watched, event);
}

void LiveCard::placeRing() {
    if (!ring_ || !ringSpot_) return;
    // With the row at (18, 120) on the card and the placeholder at (0, 4) in the row, the ring
    // goes to (18, 124).
    ring_->setGeometry(QRect(ringSpot_->mapTo(this, QPoint(0, 0)), ringSpot_->size()));
    showIf(ring_, !timerRow_->isHidden());
    // The row became a child of the card after the ring was made and so stacks above it. Unless
    // raised, the ring would lose the clicks meant for its buttons to the row.
    ring_->raise();
}

// Keeps the last few formatted amounts. Currency and locale are part of the key, so changing
// either leads to a new text, and amounts are compared exactly, so close ones never share a text.
// With eight kept, the one added first makes room, even if it was used just now.
QString LiveCard::moneyText(double amount) {
    const QString code = Settings::shared().currency();
    const QString locale = userLocaleName();
    for (const MoneyText& m : moneyTexts_)
        if (m.amount == amount && m.code == code && m.locale == locale) return m.text;
    if (moneyTexts_.size() >= 8) moneyTexts_.erase(moneyTexts_.begin());
    moneyTexts_.push_back({amount, code, locale, moneyFor(amount, code, locale)});
    return moneyTexts_.back().text;
}

// These three report the colour a tween is heading for, not its value of the moment.
QColor LiveCard::pillColor() const { return pillTween_->target(); }
QColor LiveCard::secondLineColor() const { return secondTween_->target(); }
QColor LiveCard::moneyTileColor() const { return tileTween_->target(); }

void LiveCard::syncMotion(const QColor& live, const QColor& second, bool budgetOver, const QColor& tile,
                          bool tileOver, bool tileValueColoured) {
    // The pill eases to a new state over 0.25 s; the budget line and the money tile ease over
    // 0.3 s when they pass into or out of "over", and follow other changes at once. What
    // changed while the window was hidden shows as it is.
    const bool moves = synced_ && !(queue_ && queue_->catchingUp());
    pillTween_->moveTo(live, moves ? 250 : 0);
    // The old budgetOver_ has to be compared before the next line replaces it; it is empty until
    // the first call. Going from false to true gives 300 ms, while a new colour with the flag
    // unchanged gives 0.
    secondTween_->moveTo(second, moves && budgetOver_ && *budgetOver_ != budgetOver ? 300 : 0);
    budgetOver_ = budgetOver;
    // Set before the tile's tween moves, because the tween's callback reads it to decide whether
    // the value label is coloured too.
    tileValueColoured_ = tileValueColoured;
    tileTween_->moveTo(tile, moves && tileOver_ && *tileOver_ != tileOver ? 300 : 0);
    tileOver_ = tileOver;
    // Done on every call, as the label may still be in the text colour from a sync without a sum.
    // Taking the tween's present value lets it join an easing that is under way.
    if (tileValueColoured) moneyTile_->valueLabel()->setFixedColor(tileTween_->value());
    else moneyTile_->valueLabel()->setColor(Theme::text);
    synced_ = true;
}

// Fills the card from the model in one pass. Parts that do not apply are hidden and may keep their
// old text, which is why the text getters further down test for hidden parts first.
void LiveCard::sync() {
    if (!model_) return;
    AppModel& m = *model_;
    const TrackerStatus& status = m.status();
    const bool hasProject = status.project.has_value();
    project_ = status.project.value_or(QString());
    const bool completed = status.state == TrackState::completed;
    // Decides between two readings of the card: with it the revision, the budget line and today's
    // split can show, without it the filmed text stands in the second line and in the time tile's
    // note.
    const bool post = hasPost(m.liveType());
    const QColor live = m.liveColor();

    // Pill.
    pillDot_->setActive(m.isCounting());
    const QString state = capitalizedWords(m.stateLabel());
    // A new state cross-fades the pill over 0.25 s (its colour eases with it).
    if (synced_ && !(queue_ && queue_->catchingUp()) && state != pillText_->text()) SlideFade::fadeOver(pill_, 250);
    pillText_->setText(state);
    // These are the values for a card without a project. The branches below replace them where
    // needed, and the tweens hear of them once, at the end, so that none is sent to a passing
    // colour.
    QColor secondColor = Theme::muted();
    bool budgetOver = false;
    QColor tileColor = Theme::positive();
    bool tileOver = false, tileValueColoured = false;

    // Stays empty when the model has no info on the project; there is then no billing step and the
    // trail is hidden.
    std::optional<ProjectInfo> info;
    if (hasProject) {
        const auto it = m.projectInfos().find(project_);
        if (it != m.projectInfos().end()) info = it->second;
    }
    const std::optional<BillingStep> step = info ? billingStep(*info) : std::nullopt;
    showIf(trail_, step.has_value());
    if (step) {
        trail_->setProject(project_);
        trail_->setInfo(*info);
    }
    pin_->setActive(m.pinned());
    pin_->setHelp(m.pinned() ? QStringLiteral("Pinned on top – click to unpin") : QStringLiteral("Keep on top"));

    // Title.
    showIf(eyebrow_, hasProject);
    showIf(subtitleRow_, hasProject);
    title_->setText(hasProject ? project_ : QStringLiteral("No project open"));
    title_->setColor(hasProject ? std::function<QColor()>(Theme::text) : std::function<QColor()>(Theme::muted));
    const std::optional<QString> clientName = hasProject ? m.clientName(project_) : std::nullopt;
    showIf(client_, clientName.has_value());
    if (clientName) client_->setText(*clientName);
    showIf(revision_, hasProject && post);
    revision_->setText(m.liveRevision() ? m.liveRevision()->title : QStringLiteral("No revisions yet"));

    // Timer row.
    showIf(timerRow_, hasProject);
    if (hasProject) {
        const auto& budget = m.liveBudget();
        // Completion comes before the budget: a completed project gets a full ring in the positive
        // colour whatever its budget says. Without a budget the ring is empty, dim and has no
        // glow.
        if (completed) {
            ring_->setFraction(1);
            ring_->setColor(Theme::positive());
            ring_->setGlow(KitPaint::faded(Theme::positive(), 0.35));
        } else if (budget && budget->hasBudget()) {
            ring_->setFraction(budget->fraction());
            ring_->setColor(budget->color());
            ring_->setGlow(budget->fraction() > 0 ? KitPaint::faded(budget->color(), 0.35) : QColor(Qt::transparent));
        } else {
            ring_->setFraction(0);
            ring_->setColor(Theme::dim());
            ring_->setGlow(Qt::transparent);
        }
        showIf(done_, completed);
        showIf(pause_, !completed);
        pause_->setPaused(m.showPlay());
        pause_->setHelp(m.playPauseHelp());
        // A completed project shows its total over all time in place of the timer.
        clock_->setText(completed ? fmtHM(m.liveAllTimeTotal()) : m.timerText());

        QString second;
        if (completed) {
            second = QStringLiteral("Completed on ") + m.liveCompletedText();
            secondColor = Theme::positive();
        } else if (post) {
            // Without a budget line the second line stays empty and is hidden below. budgetOver
            // then stays false, so switching here from a project over its budget counts as leaving
            // "over" and eases the colour.
            if (budget && !budget->line().isEmpty()) {
                second = budget->line();
                if (budget->hasBudget()) secondColor = budget->color();
                budgetOver = budget->isOver();
            }
        } else {
            second = m.liveFilmText().isEmpty() ? QStringLiteral("Nothing filmed yet")
                                                : m.liveFilmText() + QStringLiteral(" filmed");
        }
        showIf(second_, !second.isEmpty());
        second_->setText(second);
        const auto& cost = m.liveCost();
        const bool costShown = cost && !cost->line().isEmpty();
        showIf(cost_, costShown);
        if (costShown) {
            cost_->setText(cost->line());
            cost_->setFixedColor(cost->isOver() ? Theme::negative() : Theme::muted());
        }

        // Tiles.
        timeTile_->setValue(m.liveAllTimeTotal() >= 60 ? fmtHM(m.liveAllTimeTotal()) : QStringLiteral("0m"));
        if (post) {
            timeTile_->setNote(postNote(m.liveAllTimeTotal(), m.liveAllTimePost()));
        } else {
            timeTile_->setNote(m.liveFilmText().isEmpty() ? QStringLiteral("all sessions")
                                                          : m.liveFilmText() + QStringLiteral(" filmed"));
        }
        // Only the client's name is at hand, so the retainer is looked up by name, and the first
        // client that matches counts. It stays empty without a client or a match.
        std::optional<Retainer> retainer;
        if (clientName) {
            for (const Client& c : m.clients()) {
                if (c.name == *clientName) {
                    retainer = c.retainer;
                    break;
                }
            }
        }
        showIf(retainerTile_, retainer.has_value());
        showIf(moneyTile_, !retainer.has_value());
        if (retainer) {
            retainerTile_->setNote(moneyText(retainer->fee) + QStringLiteral(" / month"));
        } else {
            const double earned = m.liveEarned();
            const double extras = m.liveExtras();
            const double quoted = m.liveQuoted();
            // Only the earned amount is held against the quote. With 900 earned, 200 extras and a
            // quote of 1000 the tile shows 1100 but is not over. A quote of 0 means there is none,
            // so nothing can exceed it.
            const bool over = quoted > 0 && quoted < earned;
            moneyTile_->captionLabel()->setText(billingLabel(step).toUpper());
            const double sum = earned + extras;
            moneyTile_->setValue(sum > 0 ? moneyText(sum) : QStringLiteral("–"));
            QString note;
            QColor colour = Theme::positive();
            // The first case that applies wins: the billing note, then an overrun, then the quote.
            // With 1200 earned on a quote of 1000 the second case names the 200 above it, in the
            // billing step's colour if there is a step and in the negative colour otherwise.
            if (const auto billed = billingNote(info, step, m.now())) {
                note = *billed;
                colour = color(*step);
            } else if (quoted > 0 && over) {
                note = moneyText(earned - quoted) + QStringLiteral(" over the quote");
                colour = step ? color(*step) : Theme::negative();
            } else if (quoted > 0) {
                note = QStringLiteral("of ") + moneyText(quoted) + QStringLiteral(" quoted");
            } else {
                note = QStringLiteral("no quote");
            }
            moneyTile_->setNote(note);
            tileColor = colour;
            // Passed on apart from the colour, because a change of this flag is what lets the tile
            // ease. A project can be over its quote while its colour comes from the billing note.
            tileOver = over;
            tileValueColoured = sum > 0;
            const bool billedStep = step && (*step == BillingStep::invoiced || *step == BillingStep::paid);
            // An invoiced or paid project has no fraction, and neither has one without a quote,
            // which also rules out dividing by zero. The value is not capped here: 1200 earned on
            // 1000 gives 1.2.
            moneyTile_->setFraction(quoted > 0 && !billedStep ? std::optional<double>(earned / quoted)
                                                              : std::nullopt);
            moneyTile_->setChip(extras > 0 ? std::optional<QString>(QStringLiteral("+ ") + moneyText(extras) +
                                                                   QStringLiteral(" extras"))
                                           : std::nullopt);
            // The empty text is passed on purpose when there are no extras, so that the tip of an
            // earlier sync is replaced.
            setTip(moneyTile_, extras > 0 ? QStringLiteral("Time ") + moneyText(earned) + QStringLiteral(" + extras ") +
                                                moneyText(extras) + QStringLiteral(". The quote counts time only.")
                                          : QString());
        }
    }

    // Also reached without a project, so the pill's colour follows the state in that case too.
    syncMotion(live, secondColor, budgetOver, tileColor, tileOver, tileValueColoured);

    // Message line.
    const bool message = !m.isCounting() && !completed;
    showIf(message_, message);
    if (message_->text() != status.message) message_->setText(status.message);

    // Bottom area.
    const bool ignored = status.state == TrackState::ignored;
    showIf(completedNote_, hasProject && completed);
    showIf(trackAgain_, hasProject && !completed && ignored);
    const bool normal = hasProject && !completed && !ignored;
    showIf(todayBox_, normal && post);
    showIf(addRow_, normal);
    if (normal && post) {
        const CatSeconds& today = m.liveToday();
        // The bar's sum takes in every category of the day, but the legend lists only those in
        // Categories::post with at least 60 seconds. After 45 seconds of work the bar gets a sum
        // of 45 while the row below still says "nothing yet".
        double sum = 0;
        for (const auto& [c, v] : today) sum += v;
        todayBar_->setValues(today, sum, sum > 0 ? 1 : 0);
        std::vector<CategoryLegend::Item> items;
        for (Category c : Categories::post) {
            const auto it = today.find(c);
            if (it != today.end() && it->second >= 60) items.emplace_back(c, it->second);
        }
        showIf(legend_, !items.empty());
        showIf(nothingYet_, items.empty());
        // Moved from last, since the two lines above still ask whether items is empty.
        if (!items.empty()) legend_->setItems(std::move(items));
    }
}

QString LiveCard::stateText() const { return pillText_->text(); }
QString LiveCard::titleText() const { return title_->text(); }
// The parent is tested as well, because a label inside a hidden row is not marked hidden itself
// and would give back the text of an earlier sync.
QString LiveCard::subtitleText() const { return revision_->isHidden() || subtitleRow_->isHidden() ? QString() : revision_->text(); }
QString LiveCard::clientText() const { return client_->isHidden() || subtitleRow_->isHidden() ? QString() : client_->text(); }
QString LiveCard::clockText() const { return timerRow_->isHidden() ? QString() : clock_->text(); }
QString LiveCard::secondLine() const { return timerRow_->isHidden() || second_->isHidden() ? QString() : second_->text(); }
QString LiveCard::costLine() const { return timerRow_->isHidden() || cost_->isHidden() ? QString() : cost_->text(); }
QString LiveCard::messageText() const { return message_->isHidden() ? QString() : message_->text(); }
QString LiveCard::bottomText() const { return completedNote_->isHidden() ? QString() : completedNote_->text(); }
QString LiveCard::todayLegendText() const {
    if (todayBox_->isHidden()) return {};
    if (!nothingYet_->isHidden()) return QStringLiteral("Today nothing yet");
    QStringList parts{QStringLiteral("Today")};
    // Stops one short of viewCount(): with 3 views the times 0 and 1 are read.
    for (int i = 0; i + 1 < legend_->viewCount(); ++i) parts << legend_->timeText(i);
    return parts.join(' ');
}
bool LiveCard::hasTimerRow() const { return !timerRow_->isHidden(); }
bool LiveCard::hasAddButtons() const { return !addRow_->isHidden(); }
bool LiveCard::hasTrackAgain() const { return !trackAgain_->isHidden(); }
bool LiveCard::ringShowsDone() const { return !done_->isHidden(); }
// Gives the tile that sync() has chosen to show, so callers need not know whether the client has a
// retainer.
StatCard* LiveCard::moneyTile() const { return retainerTile_->isHidden() ? moneyTile_ : retainerTile_; }
