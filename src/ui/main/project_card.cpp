/*
 * Shows one project as a card with two looks, open and completed, and turns hover, clicks and
 * menus into calls on the model. Both looks are built once in the constructor; sync() then chooses
 * one, fills it from row_ and the model, and ends in syncExpanded(), which builds or drops the
 * section below. A click asks the model to toggle the expansion, and the card follows at the next
 * sync(). The animated hover value drives the lift, the border and the fading colours through
 * applyHover().
 */
#include "ui/main/project_card.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "model/billing_step.h"
#include "model/demo_data.h"
#include "ui/kit/animations.h"
#include "ui/kit/card_background.h"
#include "ui/kit/category_bar.h"
#include "ui/kit/category_legend.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/kit/pulse_dot.h"
#include "ui/kit/soft_reveal.h"
#include "ui/kit/tag.h"
#include "ui/kit/tour_spot.h"
#include "ui/main/admin_list.h"
#include "ui/main/billing_pill.h"
#include "ui/main/billing_trail.h"
#include "ui/main/main_widgets.h"
#include "ui/main/revision_list.h"
#include "ui/project/cost_list.h"
#include "ui/project/phase_chips.h"

#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

// The entries keep their own copy of the name and a guarded model pointer, so they stay valid if
// the card is deleted while its menu is open, and do nothing once the model is gone.
std::vector<MenuEntry> projectCardMenu(AppModel& model, const QString& project, bool completed) {
    QPointer<AppModel> m(&model);
    auto act = [m](std::function<void(AppModel&)> work) {
        return [m, work] {
            if (m) work(*m);
        };
    };
    const QString p = project;
    std::vector<MenuEntry> menu;
    menu.push_back(MenuEntry::item(QStringLiteral("Open in Stats"), act([p](AppModel& a) { a.openStatsProject(p); })));
    menu.push_back(MenuEntry::separator);
    menu.push_back(MenuEntry::item(QStringLiteral("Project Details (Client, Phases, Rates)…"),
                                   act([p](AppModel& a) { a.editBudget(p); })));
    menu.push_back(MenuEntry::item(QStringLiteral("Notes…"), act([p](AppModel& a) { a.openNotes(p); })));
    menu.push_back(MenuEntry::separator);
    menu.push_back(MenuEntry::item(QStringLiteral("Add Admin Time…"),
                                   act([p](AppModel& a) { a.addManualTime(p, Category::admin, std::nullopt); })));
    menu.push_back(MenuEntry::item(QStringLiteral("Add Pre-production Time…"),
                                   act([p](AppModel& a) { a.addManualTime(p, Category::preprod, std::nullopt); })));
    menu.push_back(MenuEntry::item(QStringLiteral("Log Filming…"),
                                   act([p](AppModel& a) { a.addManualTime(p, Category::filming, std::nullopt); })));
    menu.push_back(MenuEntry::item(QStringLiteral("New Revision…"), act([p](AppModel& a) { a.newRevision(p); })));
    menu.push_back(MenuEntry::separator);
    menu.push_back(MenuEntry::item(QStringLiteral("Export…"), act([p](AppModel& a) { a.exportCSV(p); })));
    menu.push_back(MenuEntry::separator);
    if (completed)
        menu.push_back(MenuEntry::item(QStringLiteral("Reopen Project"), act([p](AppModel& a) { a.setCompleted(p, false); })));
    else
        menu.push_back(MenuEntry::item(QStringLiteral("Mark as Completed"), act([p](AppModel& a) { a.setCompleted(p, true); })));
    menu.push_back(MenuEntry::item(QStringLiteral("Merge Into Another Project…"), act([p](AppModel& a) { a.mergeProject(p); })));
    menu.push_back(MenuEntry::item(QStringLiteral("Remove Project…"), act([p](AppModel& a) { a.removeProject(p); })));
    return menu;
}

namespace {
constexpr int kLift = 2;          // points an open card rises while hovered
constexpr int kHoverMs = 180;     // ease-out
constexpr int kRevealMs = 200;    // the expanded section's soft reveal
}  // namespace

// The platform's interval is in milliseconds: 400 becomes 0.4 s, and a gap of exactly that length
// still counts as double.
bool isDoubleClick(double seconds) {
    return seconds <= QApplication::doubleClickInterval() / 1000.0;
}

ProjectCard::ProjectCard(AppModel* model, const ProjectRow& row, QWidget* parent)
    : QWidget(parent), model_(model), row_(row) {
    setAttribute(Qt::WA_Hover);
    // Two points above the card's look stay free for its hover lift.
    layout_ = vbox(this, 9, {14, 12 + kLift, 14, 12});
    hover_ = new AnimatedValue(this, 0.0);
    // applyHover() uses noteMark_ and earned_, which are built further down, so the value must not
    // move before the constructor is through.
    hover_->onChange = [this] { applyHover(); };
    QPointer<AppModel> m(model);

    // Open card: header, bar, legend, phases.
    openTop_ = new QWidget;
    auto* ot = vbox(openTop_, 9);
    auto* header = new QWidget;
    auto* hr = hbox(header, 8);
    dot_ = new PulseDot(Theme::pause(), true, 7);
    hr->addWidget(dot_);
    name_ = label({}, 14, QFont::DemiBold, Theme::text);
    hr->addWidget(name_, 1);
    noteMark_ = new SymbolView(QStringLiteral("note.text"), 10, Theme::dim);
    noteMark_->setToolTip(QStringLiteral("Has notes"));
    hr->addWidget(noteMark_);
    newTag_ = new Tag(QStringLiteral("New"), Theme::pause());
    newTag_->setToolTip(QStringLiteral("Made by hand · nothing tracked on it yet"));
    hr->addWidget(newTag_);
    hr->addSpacing(6);
    total_ = label({}, 15, QFont::Bold, Theme::text, true);
    hr->addWidget(total_);
    ot->addWidget(header);
    bar_ = new CategoryBar({}, 0, 0, Theme::ThemeColor::raised, 6);
    ot->addWidget(bar_);
    legend_ = new CategoryLegend({}, std::nullopt, 10);
    ot->addWidget(legend_);
    phases_ = new PhaseChips(row.phases);
    ot->addWidget(phases_);

    details_ = new QWidget;
    // The height is fixed on the outer widget while only detailsInner_ is hidden or faded, so
    // hovering does not change the card's height.
    details_->setFixedHeight(28);
    auto* dl = hbox(details_, 0);
    detailsInner_ = new QWidget;
    dl->addWidget(detailsInner_);
    auto* dr = hbox(detailsInner_, 8);
    client_ = new Tag(QString());
    dr->addWidget(client_);
    badge_ = label({}, 12, QFont::Bold, Theme::muted);
    dr->addWidget(badge_);
    edited_ = label({}, 12, QFont::Normal, Theme::muted);
    dr->addWidget(edited_);
    dr->addStretch(1);
    // The buttons of this row look up row_.name when clicked, so they follow a later setRow().
    removeSession_ = new IconButton(QStringLiteral("xmark"), QStringLiteral("Remove from current session (closed in Resolve)"),
                                    28, 12, false, false, std::nullopt, [this, m] {
                                        if (m) m->removeFromSession(row_.name);
                                    });
    dr->addWidget(removeSession_);
    notes_ = new IconButton(QStringLiteral("square.and.pencil"), QStringLiteral("Add notes"), 28, 13, false, false,
                            std::nullopt, [this, m] {
                                if (m) m->openNotes(row_.name);
                            });
    dr->addWidget(notes_);
    dr->addWidget(new IconButton(QStringLiteral("square.and.arrow.down"), QStringLiteral("Export… (PDF or CSV)"), 28, 13,
                                 false, false, std::nullopt, [this, m] {
                                     if (m) m->exportCSV(row_.name);
                                 }));
    dr->addWidget(new IconButton(QStringLiteral("ellipsis"), QStringLiteral("More"), 28, 13, false, false, std::nullopt,
                                 [this, m] {
                                     if (m) popUpMenu(m->projectMenu(row_.name, row_.completedAt.has_value(), true, true));
                                 }));

    // Completed card.
    doneTop_ = new QWidget;
    auto* dt = hbox(doneTop_, 8);
    auto* left = new QWidget;
    auto* lc = vbox(left, 7);
    auto* nameRow = new QWidget;
    auto* nr = hbox(nameRow, 6);
    doneName_ = label({}, 14, QFont::DemiBold, Theme::text);
    nr->addWidget(doneName_, 1);
    doneNote_ = new SymbolView(QStringLiteral("note.text"), 10, Theme::dim);
    doneNote_->setToolTip(QStringLiteral("Has notes"));
    nr->addWidget(doneNote_);
    lc->addWidget(nameRow);
    billingBox_ = new QWidget;
    auto* bb = hbox(billingBox_, 0);
    // sync() sets the project's own step and info in the pass that shows the pill or the trail,
    // and hides the box when there is no billing step.
    billingPill_ = new BillingPill(BillingStep::completed);
    bb->addWidget(billingPill_);
    billingTrail_ = new BillingTrail(model, row.name, ProjectInfo{}, true);
    bb->addWidget(billingTrail_);
    bb->addStretch(1);
    lc->addWidget(billingBox_);
    dt->addWidget(left, 1, Qt::AlignTop);
    dt->addSpacing(6);
    auto* right = new QWidget;
    auto* rc = vbox(right, 6);
    doneTotal_ = label({}, 14, QFont::DemiBold, Theme::text, true);
    doneTotal_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rc->addWidget(doneTotal_);
    // A space, not an empty text, keeps the line's height, so the card does not grow when an
    // amount appears.
    earned_ = label(QStringLiteral(" "), 13, QFont::Bold, Theme::doneText);
    earned_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rc->addWidget(earned_);
    dt->addWidget(right, 0, Qt::AlignTop);

    layout_->addWidget(openTop_);
    layout_->addWidget(details_);
    layout_->addWidget(doneTop_);
    sync();
}

void ProjectCard::setRow(const ProjectRow& row) {
    if (!(row == row_)) {
        row_ = row;
        // Inputs does not record the row's own figures, so a changed row must clear shown_ or
        // sync() would take the card as up to date. An equal row still gets a sync(), because the
        // model may have moved on.
        shown_.reset();
    }
    sync();
}

bool ProjectCard::expanded() const { return model_ && model_->expanded().count(row_.name) > 0; }

// A retainer outranks money: its client's projects read "Retainer" whatever they cost. The search
// ends at the first client of that name; if that one has no retainer, the money used decides, and
// zero gives no text.
std::optional<QString> ProjectCard::computeEarned() const {
    if (row_.client && model_) {
        for (const Client& c : model_->clients()) {
            if (c.name == *row_.client) {
                if (c.retainer) return QStringLiteral("Retainer");
                break;
            }
        }
    }
    if (row_.cost.usedMoney() > 0) return money(row_.cost.usedMoney());
    return std::nullopt;
}

// Gathers the model state that a closed card's look depends on, for sync() to compare with what it
// last showed. A new value read from the model in sync() has to be added here too, or a closed
// card would miss its change. Needs a non-null model_.
ProjectCard::Inputs ProjectCard::inputs() const {
    const AppModel& m = *model_;
    Inputs in;
    in.noted = m.noted().count(row_.name) > 0;
    in.counting = m.isCounting();
    in.grouped = m.groupByClient();
    in.demo = m.demo();
    in.hovering = hovering_;
    if (row_.isLive) in.live = m.liveColor();
    in.longest = m.longest();
    in.period = m.period();
    // Whole minutes: 119 s gives 1 and 120 s gives 2, so the clock alone refreshes a closed card
    // at most once a minute, not each second.
    in.minute = static_cast<qint64>(m.now() / 60);
    in.moneyStyle = ::moneyStyle();
    if (row_.completedAt) {
        if (const auto it = m.projectInfos().find(row_.name); it != m.projectInfos().end()) in.info = it->second;
        if (row_.client) {
            for (const Client& c : m.clients()) {
                if (c.name == *row_.client) {
                    in.retainer = c.retainer.has_value();
                    break;
                }
            }
        }
    }
    return in;
}

void ProjectCard::sync() {
    if (!model_) return;
    AppModel& m = *model_;
    // The once-a-second refresh republishes every row; most cards show the same as before.
    Inputs in = inputs();
    // An open section, or one still closing, takes the long way: its lists show data that Inputs
    // does not cover, and syncExpanded() has to run for the section to be removed.
    if (!expanded() && !expandedBox_ && shown_ == in) return;
    shown_ = std::move(in);
    // While the tour runs, the demo's three cards are places it points at.
    markTourSpot(this, !m.demo()                            ? std::nullopt
                       : row_.name == DemoData::cardProject ? std::optional(TourSpot::projectCard)
                       : row_.name == DemoData::doneProject ? std::optional(TourSpot::finishedCard)
                       : row_.name == DemoData::rally       ? std::optional(TourSpot::invoicedCard)
                                                            : std::nullopt);
    const bool completed = row_.completedAt.has_value();
    const bool noted = m.noted().count(row_.name) > 0;
    const bool post = hasPost(row_.cost.type);
    showIf(openTop_, !completed);
    showIf(details_, !completed);
    showIf(doneTop_, completed);
    setTip(this, expanded() ? QStringLiteral("Close. Double-click to open it in Stats")
                            : QStringLiteral("Show revisions, costs and time added by hand. Double-click to open it in Stats"));
    if (!completed) {
        const bool pulsing = row_.isLive && m.isCounting();
        showIf(dot_, pulsing);
        if (pulsing) dot_->setColor(m.liveColor());
        name_->setText(row_.name);
        showIf(noteMark_, noted);
        // The notes mark gives way to the details while hovered, fading with the hover.
        noteMark_->setColor([this] { return KitPaint::faded(Theme::dim(), 1.0 - hover_->value()); });
        showIf(newTag_, row_.isNew);
        const auto film = row_.phases.filmText();
        total_->setText(!post && film ? *film : fmtHM(row_.total));
        showIf(bar_, post);
        // The last value is this row's share of the longest one: 1800 of 7200 gives 0.25. The
        // floor of 1 avoids dividing by zero while nothing is tracked.
        if (post) bar_->setValues(row_.cats, row_.total, row_.total / std::max(1.0, m.longest()));
        std::vector<CategoryLegend::Item> items;
        if (post) {
            const auto pre = row_.phases.preText();
            for (Category c : Categories::allCases) {
                // Left out when the phases carry a text for them, since phases_ is given the same
                // phases to show.
                if ((c == Category::filming && film) || (c == Category::preprod && pre)) continue;
                const auto it = row_.cats.find(c);
                // Under a minute is dropped: 59 s stays out, 60 s gets in.
                if (it != row_.cats.end() && it->second >= 60) items.emplace_back(c, it->second);
            }
            // Longest first; the stable sort leaves equal times in the order of allCases, so items
            // do not swap places between refreshes.
            std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        }
        showIf(legend_, !items.empty());
        if (!items.empty()) legend_->setItems(items);
        showIf(phases_, !row_.phases.isEmpty());
        phases_->setTotals(row_.phases);

        const bool showDetails = hovering_ || expanded();
        fadeDetails(showDetails);
        // A list grouped by client already names the client, so the tag would repeat it; the
        // session period is treated as ungrouped.
        const bool grouped = m.groupByClient() && m.period() != Period::session;
        showIf(client_, row_.client.has_value() && !grouped);
        if (row_.client) client_->setText(*row_.client);
        QString badge;
        QColor badgeColor = Theme::muted();
        QString badgeTip;
        // Phase costs come before the budget, and the badge shows one of them at most. The colour
        // stays muted without a quote or a budget, as there is nothing to be over or under.
        if (row_.cost.hasPhases() && row_.cost.hasMoney()) {
            badge = row_.cost.pill();
            if (row_.cost.hasQuote()) badgeColor = row_.cost.isOver() ? Theme::negative() : Theme::positive();
            badgeTip = row_.cost.line();
        } else if (row_.budget && !row_.budget->pill().isEmpty()) {
            badge = row_.budget->pill();
            if (row_.budget->hasBudget()) badgeColor = row_.budget->color();
            badgeTip = row_.budget->line();
        }
        showIf(badge_, !badge.isEmpty());
        badge_->setText(badge);
        badge_->setFixedColor(badgeColor);
        setTip(badge_, badgeTip);
        showIf(edited_, row_.lastEdited > 0);
        if (row_.lastEdited > 0)
            edited_->setText(row_.isLive && m.isCounting()
                                 ? QStringLiteral("· edited now")
                                 : QStringLiteral("· edited ") + lastEditedText(row_.lastEdited, m.now()));
        showIf(removeSession_, m.period() == Period::session && !row_.isLive);
        notes_->setSystemName(noted ? QStringLiteral("note.text") : QStringLiteral("square.and.pencil"));
        notes_->setHelp(noted ? QStringLiteral("Notes") : QStringLiteral("Add notes"));
    } else {
        doneName_->setText(row_.name);
        showIf(doneNote_, noted);
        std::optional<ProjectInfo> info;
        if (const auto it = m.projectInfos().find(row_.name); it != m.projectInfos().end()) info = it->second;
        const std::optional<BillingStep> step = info ? billingStep(*info) : std::nullopt;
        showIf(billingBox_, step.has_value());
        if (step) {
            // The open card shows the trail and the closed one the pill; the hidden one is not
            // updated and is filled when its turn comes.
            const bool open = expanded();
            showIf(billingTrail_, open);
            showIf(billingPill_, !open);
            if (open) {
                billingTrail_->setProject(row_.name);
                billingTrail_->setInfo(*info);
            } else {
                billingPill_->setStep(*step);
                billingPill_->setText(billingText(*info, *step, true, m.now()));
            }
        }
        doneTotal_->setText(fmtHM(row_.total));
        const std::optional<QString> earned = computeEarned();
        earned_->setText(earned.value_or(QStringLiteral(" ")));
        // The colour function below runs at paint time and needs to know whether the text is an
        // amount or the space that holds the line.
        earnedShown_ = earned.has_value();
        earned_->setColor([this] { return earnedShown_ ? KitPaint::faded(Theme::doneText(), hover_->value()) : QColor(Qt::transparent); });
        setTip(earned_, earned == QStringLiteral("Retainer") ? QStringLiteral("Covered by the client's retainer")
                                                              : QStringLiteral("What this project earned"));
    }
    syncExpanded();
    update();
}

// Closing takes two passes. The first starts the 200 ms way out and sets a timer for 220 ms; the
// second finds reveal_ hidden and retires it. If the reveal hides at once, both happen in one
// pass. A card opened again before the timer fires keeps its section, and the late call merely
// refreshes it.
void ProjectCard::syncExpanded() {
    const bool open = expanded();
    if (!open) {
        if (reveal_ && reveal_->shown()) {
            reveal_->setShown(false, kRevealMs);
            if (!reveal_->isHidden()) {
                // Let go of the section once its way out has played.
                QTimer::singleShot(kRevealMs + 20, this, [this] { syncExpanded(); });
            }
        }
        if (reveal_ && reveal_->isHidden()) {
            retire(reveal_);
            // The pointers go together: one left behind would make the next opening skip building
            // that list and use a deleted widget.
            reveal_ = nullptr;
            expandedBox_ = nullptr;
            revisions_ = nullptr;
            admin_ = nullptr;
            costList_ = nullptr;
        }
        return;
    }
    if (!expandedBox_) {
        expandedBox_ = new QWidget;
        vbox(expandedBox_, 8, {0, 2, 0, 0});
        reveal_ = new SoftReveal(expandedBox_, false);
        layout_->addWidget(reveal_);
    }
    auto* col = static_cast<QVBoxLayout*>(expandedBox_->layout());
    // Comes first, because the cost list sits at index 0 and the revisions are inserted at 1, with
    // the admin list after them.
    syncCostList(col);
    const bool post = hasPost(row_.cost.type);
    // The row's type can change while the section is open, so the list is added or retired to
    // match.
    if (post && !revisions_) {
        revisions_ = new RevisionList(model_, row_.name);
        col->insertWidget(1, revisions_);
    } else if (!post && revisions_) {
        retire(revisions_);
        revisions_ = nullptr;
    }
    if (revisions_) revisions_->sync();
    if (!admin_) {
        admin_ = new AdminList(model_, row_.name);
        col->addWidget(admin_);
    }
    admin_->sync();
    // A card that is not on screen opens without the animation, with a time of 0.
    if (!reveal_->shown()) reveal_->setShown(true, isVisible() ? kRevealMs : 0);
}

void ProjectCard::syncCostList(QVBoxLayout* col) {
    const bool demo = model_->demo();
    // The guided tour's demo cards offer no extras' actions and hide a cost with nothing to show.
    const bool actions = !demo;
    // The callbacks are handed over at construction, so switching the demo on or off needs a new
    // list; otherwise the existing one is kept and gets new data.
    if (costList_ && costActions_ != actions) {
        retire(costList_);
        costList_ = nullptr;
    }
    const auto it = model_->extras().find(row_.name);
    const std::vector<Extra> extras = it == model_->extras().end() ? std::vector<Extra>{} : it->second;
    if (!costList_) {
        QPointer<AppModel> m(model_);
        const QString project = row_.name;
        if (actions) {
            costList_ = new CostList(
                row_.cost, extras,
                [m, project] {
                    if (m) m->addExtra(project);
                },
                [m](const Extra& e) {
                    if (m) m->editExtra(e);
                },
                [m](const Extra& e) {
                    if (m) m->removeExtra(e);
                });
        } else {
            costList_ = new CostList(row_.cost, extras);
        }
        costActions_ = actions;
        col->insertWidget(0, costList_);
    } else {
        costList_->setData(row_.cost, extras);
    }
    showIf(costList_, !demo || row_.cost.shows());
}

void ProjectCard::setHovering(bool on) {
    if (hovering_ == on) return;
    hovering_ = on;
    hover_->animateTo(on ? 1.0 : 0.0, kHoverMs, KitEasing::easeOut());
    sync();
}

double ProjectCard::hoverProgress() const { return hover_->value(); }

// Completed cards stay put. On an open one a hover value of 0.5 gives 1 point of the 2.
double ProjectCard::liftOffset() const { return row_.completedAt ? 0.0 : kLift * hover_->value(); }

void ProjectCard::fadeDetails(bool on) {
    // The details row fades in and out with the hover (ease-out, 0.18 s); its room stays.
    if (detailsOn_ == on) return;
    detailsOn_ = on;
    // stop() does not emit finished(), so a fade cut short cannot run the end handler.
    if (detailsFade_) detailsFade_->stop();
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(detailsInner_->graphicsEffect());
    if (!Animations::enabled() || !isVisible()) {
        if (effect) detailsInner_->setGraphicsEffect(nullptr);
        showIf(detailsInner_, on);
        return;
    }
    // Starts from what is on screen: a fade turned round at 0.4 goes on from 0.4 and does not
    // jump.
    const double from = effect ? effect->opacity() : (detailsInner_->isHidden() ? 0.0 : 1.0);
    if (!effect) {
        effect = new QGraphicsOpacityEffect;
        detailsInner_->setGraphicsEffect(effect);
    }
    effect->setOpacity(from);
    detailsInner_->show();
    if (!detailsFade_) {
        detailsFade_ = new QVariantAnimation(this);
        detailsFade_->setDuration(kHoverMs);
        detailsFade_->setEasingCurve(KitEasing::easeOut());
        connect(detailsFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            // Looked up on each step, since setGraphicsEffect(nullptr) deletes the effect and the
            // next fade makes a new one, while this animation object is kept.
            if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(detailsInner_->graphicsEffect())) e->setOpacity(v.toDouble());
        });
        connect(detailsFade_, &QAbstractAnimation::finished, this, [this] {
            // The effect goes once the fade is over, as Qt would draw the row through an
            // off-screen picture for as long as it is set. The row then hides only if the last
            // request was to hide.
            detailsInner_->setGraphicsEffect(nullptr);
            showIf(detailsInner_, detailsOn_.value_or(false));
        });
    }
    detailsFade_->setStartValue(from);
    detailsFade_->setEndValue(on ? 1.0 : 0.0);
    detailsFade_->start();
}

void ProjectCard::applyHover() {
    // The content rises with the card's look; the card keeps its place and size in the list.
    const int lift = static_cast<int>(std::lround(liftOffset()));
    // Margins are whole numbers, so they change only when the rounded lift does: 0.4 gives 0, 0.6
    // gives 1. Top and bottom add up to 26 throughout, from 14 and 12 at rest to 12 and 14 lifted,
    // so the height stays.
    if (lift != liftShown_) {
        liftShown_ = lift;
        layout_->setContentsMargins(14, 12 + kLift - lift, 14, 12 + lift);
    }
    // The colours of these two are computed from the hover value at paint time, so they need a
    // repaint to follow it.
    noteMark_->update();
    earned_->update();
    update();
}

// The first click acts at once, without waiting for a second. A second one within the interval
// toggles again, which puts the section back as it was, and then opens Stats.
void ProjectCard::clicked() {
    if (!model_) return;
    const double now = model_->now();
    const QString name = row_.name;
    if (isDoubleClick(now - lastClick_)) {
        // Far in the past, so a third quick click starts anew and is not taken for another double.
        lastClick_ = -1e18;
        model_->toggleExpanded(name);
        model_->openStatsProject(name);
    } else {
        lastClick_ = now;
        model_->toggleExpanded(name);
    }
}

QString ProjectCard::totalText() const { return row_.completedAt ? doneTotal_->text() : total_->text(); }
QString ProjectCard::badgeText() const { return badge_->isHidden() ? QString() : badge_->text(); }
QString ProjectCard::editedText() const { return edited_->isHidden() ? QString() : edited_->text(); }
QString ProjectCard::clientText() const { return client_->isHidden() ? QString() : client_->text(); }
// Computed afresh, because the label holds a space when there is nothing earned.
QString ProjectCard::earnedText() const { return computeEarned().value_or(QString()); }
// Both levels count: details_ is hidden for a completed card, detailsInner_ while an open one is
// neither hovered nor expanded.
bool ProjectCard::detailsShown() const { return !details_->isHidden() && !detailsInner_->isHidden(); }
bool ProjectCard::isDoneLook() const { return !doneTop_->isHidden(); }

void ProjectCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = hover_->value();
    // The look keeps its size and moves within the widget: at a height of 100 it spans 3 to 99 at
    // rest and 1 to 97 when lifted. The spare unit on each side leaves room for the border.
    const QRectF r = QRectF(rect()).adjusted(1, 1 + kLift, -1, -1).translated(0, -liftOffset());
    if (!row_.completedAt) {
        std::optional<QColor> accent;
        if (row_.isLive && !hovering_) accent = KitPaint::faded(Theme::pause(), 0.5);
        CardBackground::paint(p, r, 14, false, t, accent);
        return;
    }
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, Theme::doneTop());
    g.setColorAt(1, Theme::doneBottom());
    const QPainterPath path = KitPaint::continuousRect(r, 14);
    p.fillPath(path, g);
    // Hover takes the border from 0.8 to full opacity and from 1 to 1.5 wide; a completed card
    // shows its hover this way, as it does not lift.
    p.setPen(QPen(KitPaint::faded(Theme::doneBorder(), 0.8 + 0.2 * t), 1 + 0.5 * t));
    p.drawPath(path);
}

void ProjectCard::enterEvent(QEnterEvent*) { setHovering(true); }
void ProjectCard::leaveEvent(QEvent*) { setHovering(false); }

void ProjectCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    // Presses that the section's widgets leave unused arrive here too; they are accepted but must
    // not toggle the card closed.
    const bool inClickArea = !(reveal_ && reveal_->geometry().contains(pos));
    pressed_ = inClickArea;
    pressAt_ = event->position();
    event->accept();
}

void ProjectCard::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    const QPointF d = event->position() - pressAt_;
    // Each axis has its own limit: (7, 7) is still a click, (8, 0) is not, so a longer sweep does
    // nothing.
    if (std::abs(d.x()) < 8 && std::abs(d.y()) < 8) {
        QPointer<ProjectCard> self(this);
        clicked();
    }
    event->accept();
}

void ProjectCard::contextMenuEvent(QContextMenuEvent* event) {
    if (model_) popUpMenu(projectCardMenu(*model_, row_.name, row_.completedAt.has_value()), event->globalPos());
    event->accept();
}
