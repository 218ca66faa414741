/*
 * Builds, places, refreshes and closes the dashboard that hangs from the status item. The
 * controller makes a new window for each opening; the window carries the card, the shadow and the
 * shape, while the view inside it holds the figures. The view creates its widgets once and from
 * then on rewrites them from the model, several changes in one turn of the event loop leading to a
 * single refresh. Presses go to the model directly or to the controller through callbacks. Closing
 * the window, by whatever route, emits a signal that stamps the time of closing and takes down the
 * watch on outside clicks.
 */
#include "app/menu_bar_popover.h"
#include "ui/main/live_texts.h"

#include "app/app_controller.h"

#include "foundation/brand.h"
#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "app/mini_panel.h"
#include "platform/status_notifier_item.h"
#include "platform/window_hints.h"
#include "ui/kit/kit_layout.h"
#include "ui/kit/brand_mark.h"
#include "ui/kit/category_bar.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/pause_button.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/shadow_layer.h"
#include "ui/kit/pulse_dot.h"
#include "ui/kit/textured_background.h"
#include "ui/kit/well_background.h"

#include <QCursor>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

QFont uiFont(double size, QFont::Weight weight = QFont::Normal,
           KitFont::Design design = KitFont::Design::standard) {
    return KitFont::font(size, weight, design);
}

QHBoxLayout* row(int spacing, QWidget* parent = nullptr) { return KitLayout::hbox(spacing, parent); }

QVBoxLayout* column(int spacing, QWidget* parent = nullptr) { return KitLayout::vbox(spacing, parent); }

// The capsule behind the state dot and label, filled with the state colour at 15 %.
class StatePill : public QWidget {
  public:
    using QWidget::QWidget;
    // Assigning this does not repaint, so sync() calls update() on the pill right after setting
    // it.
    QColor color;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = color;
        // Scales the colour's own alpha instead of replacing it: an opaque colour is filled at
        // 0.15, one at half alpha at 0.075.
        fill.setAlphaF(0.15 * color.alphaF());
        const QRectF r = QRectF(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // A corner radius of half the height turns both ends into half circles, whatever the
        // text's width.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
};

}  // namespace

QString capitalizedLabel(const QString& text) { return capitalizedWords(text); }

// ---- FooterButton ----

FooterButton::FooterButton(const QString& title, std::function<QColor()> color,
                           std::function<void()> action, QWidget* parent)
    : PressStyle(150, 4, parent), title_(title), color_(std::move(color)) {
    setAction(std::move(action));
    setText(title);
    setCursor(Qt::PointingHandCursor);
}

// Measures with the same font that drawButton() paints with; the two must change together or the
// title no longer fits its outline. The extra 20 leaves 10 pixels on either side of the title, the
// extra 8 leaves 4 above and below.
QSize FooterButton::sizeHint() const {
    const QFontMetricsF fm(uiFont(11, QFont::DemiBold));
    return QSize(int(std::ceil(fm.horizontalAdvance(title_) + 20)), int(std::ceil(fm.height() + 8)));
}

void FooterButton::drawButton(QPainter& p, const QRectF& frame) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::border(), 1));
    p.setBrush(Qt::NoBrush);
    // A pen one pixel wide is centred on its path, so the half-pixel inset puts the whole stroke
    // inside the frame and on full pixels.
    p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    const QFont f = uiFont(11, QFont::DemiBold);
    p.setFont(f);
    // The colour is asked for at each paint, so a changed theme shows with the next repaint. An
    // empty function falls back to the normal text colour.
    p.setPen(color_ ? color_() : Theme::text());
    // Without a font that has the full-width plus, the plain one stands in for it.
    QString shown = title_;
    // The swap touches just the drawn copy: title() and sizeHint() keep working with the title as
    // it was given.
    if (shown.contains(QChar(0xFF0B)) && !QFontMetricsF(f).inFontUcs4(0xFF0B))
        shown.replace(QChar(0xFF0B), QLatin1Char('+'));
    p.drawText(frame, Qt::AlignCenter, shown);
}

// ---- MenuPanelView ----

MenuPanelView::MenuPanelView(AppModel& model, Actions actions, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions)) {
    setFixedWidth(panelWidth);
    build();
    // build() has to come before this and before sync(), which uses the child widgets without
    // checking them for null.
    connect(&model_, &AppModel::changed, this, &MenuPanelView::scheduleSync);
    sync();
}

// Bunches changes: three changed() signals in one turn set the flag once and cause one sync(). The
// timer has the view as its context, so a view destroyed in the meantime is not called.
void MenuPanelView::scheduleSync() {
    if (syncPending_) return;
    syncPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so that a change signalled while sync() runs still schedules
        // another one.
        syncPending_ = false;
        sync();
    });
}

void MenuPanelView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The rounded card of the popover; its edge and shadow are the popover's.
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), MenuBarPopover::radius, MenuBarPopover::radius);
    // The background is painted over the full rectangle; the clip leaves the four corners to what
    // the popover painted beneath.
    p.setClipPath(card);
    TexturedBackground::paint(p, QRectF(rect()));
}

// The order of the addWidget calls is the order on screen, from top to bottom. The texts start
// empty here, and the constructor's sync() fills them before the view is first shown.
void MenuPanelView::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(12);

    // Header: the mark and the name, with the tagline as tooltip.
    auto* header = new QWidget(this);
    header->setToolTip(Brand::slogan());
    auto* headerRow = row(7, header);
    headerRow->addWidget(new BrandMark(16, header), 0, Qt::AlignVCenter);
    headerRow->addWidget(new KitLabel(Brand::name(), Brand::wordmark(12), &Theme::muted, header), 0,
                         Qt::AlignVCenter);
    headerRow->addStretch(1);
    root->addWidget(header);

    // Status: the state pill, then the mode buttons.
    auto* status = new QWidget(this);
    auto* statusRow = row(6, status);
    auto* pill = new StatePill(status);
    auto* pillRow = row(6, pill);
    pillRow->setContentsMargins(10, 4, 10, 4);
    stateDot_ = new PulseDot(Theme::off(), false, 7, pill);
    stateText_ = new KitLabel(QString(), uiFont(11, QFont::DemiBold), [this] { return model_.liveColor(); }, pill);
    pillRow->addWidget(stateDot_, 0, Qt::AlignVCenter);
    pillRow->addWidget(stateText_, 0, Qt::AlignVCenter);
    pill_ = pill;
    statusRow->addWidget(pill, 0, Qt::AlignVCenter);
    statusRow->addStretch(1);
    // The callbacks hold the view by a guarded pointer and the model by a pointer of its own, so
    // what follows close() reaches the model without going through the view.
    const QPointer<MenuPanelView> self(this);
    AppModel* model = &model_;
    auto close = [self] {
        if (self && self->actions_.closePanel) self->actions_.closePanel();
    };
    fullButton_ = new IconButton(QStringLiteral("macwindow"), QStringLiteral("Open the full window"), 28, 13,
                                 false, false, std::nullopt, [close, model] {
                                     close();
                                     model->setMode(Mode::full);
                                 },
                                 status);
    miniButton_ = new IconButton(QStringLiteral("pip"), QStringLiteral("Mini timer"), 28, 13, false, false,
                                 std::nullopt, [close, model] {
                                     close();
                                     model->setMode(Mode::mini);
                                 },
                                 status);
    settingsButton_ = new IconButton(QStringLiteral("gearshape"), QStringLiteral("Settings"), 28, 13, false,
                                     false, std::nullopt, [close, model] {
                                         close();
                                         // The settings page is a section of the full window, so
                                         // the mode is set along with the section.
                                         model->setMode(Mode::full);
                                         model->setSection(AppSection::settings);
                                     },
                                     status);
    for (IconButton* b : {fullButton_, miniButton_, settingsButton_}) statusRow->addWidget(b, 0, Qt::AlignVCenter);
    root->addWidget(status);

    // Both blocks sit in the layout together. sync() shows one and hides the other, and a hidden
    // widget takes up no room in a box layout.
    live_ = buildLive();
    idle_ = buildIdle();
    root->addWidget(live_);
    root->addWidget(idle_);
    root->addWidget(buildToday());
    projects_ = buildProjects();
    root->addWidget(projects_);
    root->addWidget(buildFooter());
}

QWidget* MenuPanelView::buildLive() {
    auto* block = new QWidget(this);
    auto* layout = column(12, block);

    auto* names = new QWidget(block);
    auto* namesCol = column(3, names);
    namesCol->addWidget(new Eyebrow(QStringLiteral("Now tracking"), names));
    projectName_ = new KitLabel(QString(), uiFont(17, QFont::Bold), &Theme::text, names);
    projectName_->setElide(Qt::ElideRight);
    subline_ = new KitLabel(QString(), uiFont(11), &Theme::dim, names);
    namesCol->addWidget(projectName_);
    namesCol->addWidget(subline_);
    layout->addWidget(names);

    auto* figures = new QWidget(block);
    auto* figuresRow = row(14, figures);
    // The ring starts without content; syncRing() puts the pause or the done button into it at the
    // first refresh with a project.
    ring_ = new ProgressRing(0, Theme::dim(), 58, 5, nullptr, figures);
    figuresRow->addWidget(ring_, 0, Qt::AlignVCenter);
    auto* texts = new QWidget(figures);
    auto* textsCol = column(2, texts);
    timer_ = new KitLabel(QString(), uiFont(34, QFont::Bold, KitFont::Design::monospaced), &Theme::text, texts);
    timer_->setTabular(true);
    timer_->setMinimumScale(0.6);
    budget_ = new KitLabel(QString(), uiFont(12, QFont::DemiBold), &Theme::muted, texts);
    budget_->setMinimumScale(0.8);
    textsCol->addWidget(timer_);
    textsCol->addWidget(budget_);
    figuresRow->addWidget(texts, 1, Qt::AlignVCenter);
    layout->addWidget(figures);
    return block;
}

QWidget* MenuPanelView::buildIdle() {
    auto* block = new QWidget(this);
    auto* layout = column(3, block);
    idleTitle_ = new KitLabel(QStringLiteral("No project open"), uiFont(17, QFont::Bold), &Theme::muted, block);
    idleMessage_ = new QLabel(block);
    idleMessage_->setFont(uiFont(11));
    idleMessage_->setWordWrap(true);
    // A QLabel left to itself guesses the format, and a message that looks like markup would be
    // rendered as such. Plain text shows it as written.
    idleMessage_->setTextFormat(Qt::PlainText);
    // Room for two wrapped lines, rounded up, with one pixel to spare. A longer message is cut off
    // and does not make the card grow.
    idleMessage_->setMaximumHeight(int(std::ceil(QFontMetricsF(uiFont(11)).lineSpacing() * 2)) + 1);
    layout->addWidget(idleTitle_);
    layout->addWidget(idleMessage_);
    return block;
}

QWidget* MenuPanelView::buildToday() {
    auto* block = new QWidget(this);
    auto* layout = row(8, block);
    // The label comes back through the reference to a pointer, so one helper fills both
    // todayValue_ and earnedValue_. The same stretch for both wells divides the width evenly
    // between them.
    auto box = [block](const QString& label, KitLabel*& value) {
        auto* well = new WellBackground(12, block);
        auto* col = column(2, well);
        col->setContentsMargins(12, 9, 12, 9);
        col->addWidget(new Eyebrow(label, well));
        value = new KitLabel(QString(), uiFont(18, QFont::Bold), &Theme::text, well);
        value->setMinimumScale(0.7);
        col->addWidget(value);
        return well;
    };
    layout->addWidget(box(QStringLiteral("Today"), todayValue_), 1);
    layout->addWidget(box(QStringLiteral("Earned today"), earnedValue_), 1);
    return block;
}

QWidget* MenuPanelView::buildProjects() {
    auto* block = new QWidget(this);
    auto* layout = column(0, block);
    auto* title = new Eyebrow(QStringLiteral("Today's projects"), block);
    layout->addWidget(title);
    layout->addSpacing(4);
    // All rows are made up front, because syncProjects() indexes rows_ up to maxProjectRows
    // without checking its size. Rows that are not needed are hidden, not removed.
    for (int i = 0; i < maxProjectRows; ++i) {
        ProjectRowView v;
        v.row = new QWidget(block);
        auto* r = row(8, v.row);
        r->setContentsMargins(0, 5, 0, 5);
        v.dot = new PulseDot(Theme::raised(), false, 6, v.row);
        r->addWidget(v.dot, 0, Qt::AlignVCenter);
        auto* middle = new QWidget(v.row);
        auto* middleCol = column(3, middle);
        auto* names = new QWidget(middle);
        auto* namesRow = row(5, names);
        v.name = new KitLabel(QString(), uiFont(12, QFont::DemiBold), &Theme::text, names);
        v.client = new KitLabel(QString(), uiFont(10), &Theme::dim, names);
        namesRow->addWidget(v.name, 0, Qt::AlignBottom);
        namesRow->addWidget(v.client, 0, Qt::AlignBottom);
        namesRow->addStretch(1);
        middleCol->addWidget(names);
        v.bar = new CategoryBar({}, 0, 0, Theme::ThemeColor::raised, 3, middle);
        middleCol->addWidget(v.bar);
        r->addWidget(middle, 1);
        v.time = new KitLabel(QString(), uiFont(11, QFont::DemiBold, KitFont::Design::monospaced), &Theme::text,
                              v.row);
        // Fixed widths here and for the money keep the columns aligned from row to row, and the
        // bar's length does not shift when a figure gets wider.
        v.time->setFixedWidth(52);
        v.time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v.money = new KitLabel(QString(), uiFont(11, QFont::Bold), &Theme::dim, v.row);
        v.money->setFixedWidth(52);
        v.money->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v.money->setMinimumScale(0.8);
        r->addWidget(v.time, 0, Qt::AlignVCenter);
        r->addWidget(v.money, 0, Qt::AlignVCenter);
        layout->addWidget(v.row);
        // The struct is copied with its pointers already set. The widgets themselves belong to
        // their Qt parents, so rows_ frees nothing.
        rows_.push_back(v);
    }
    return block;
}

QWidget* MenuPanelView::buildFooter() {
    auto* block = new QWidget(this);
    auto* layout = row(8, block);
    layout->setContentsMargins(0, 2, 0, 0);
    allTime_ = new KitLabel(QString(), uiFont(10), &Theme::dim, block);
    layout->addWidget(allTime_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    AppModel* model = &model_;
    const QPointer<MenuPanelView> self(this);
    newProject_ = new FooterButton(QStringLiteral("\uFF0B New project"), &Theme::pause,
                                   [model, self] {
                                       // The full mode is asked for before the new project. The
                                       // view is checked after that call, since it may be gone by
                                       // then.
                                       model->setMode(Mode::full);
                                       if (self && self->actions_.showNewProject) self->actions_.showNewProject();
                                   },
                                   block);
    quit_ = new FooterButton(QStringLiteral("Quit"), &Theme::muted,
                             [self] {
                                 if (self && self->actions_.quit) self->actions_.quit();
                             },
                             block);
    layout->addWidget(newProject_, 0, Qt::AlignVCenter);
    layout->addWidget(quit_, 0, Qt::AlignVCenter);
    return block;
}

// Asks isHidden() and not isVisible(): the latter is false for all children while the popover
// itself is not on screen, whereas the former tells what sync() decided.
int MenuPanelView::shownProjectRows() const {
    if (projects_->isHidden()) return 0;
    return int(std::count_if(rows_.begin(), rows_.end(), [](const ProjectRowView& v) { return !v.row->isHidden(); }));
}

// Keeps one of two buttons inside the ring, the done button for a completed project and the pause
// button otherwise. A button is created when the state crosses over and reused until it crosses
// back, so a refresh does not replace a button in the middle of a press.
void MenuPanelView::syncRing() {
    const TrackerStatus& status = model_.status();
    const std::optional<BudgetSummary>& budget = model_.liveBudget();
    const bool hasBudget = budget && budget->hasBudget();
    ring_->setFraction(hasBudget ? budget->fraction() : 0);
    ring_->setColor(hasBudget ? budget->color() : Theme::dim());

    AppModel* model = &model_;
    if (status.state == TrackState::completed) {
        if (!done_) {
            done_ = new DoneButton(38, [model] {
                // The project is read when the button is pressed, not when it is made, because the
                // live project may have changed while the button stayed in place. Passing false
                // takes the completed mark off again.
                const std::optional<QString> live = model->status().project;
                if (live) model->setCompleted(*live, false);
            });
            ring_->setContent(done_);
            // Forgetting the other button is what makes the next change of state build a new one,
            // as the null checks decide that.
            pause_ = nullptr;
        }
    } else {
        if (!pause_) {
            pause_ = new PauseButton(model_.showPlay(), 38, model_.playPauseHelp(), [model] { model->playPausePressed(); });
            ring_->setContent(pause_);
            done_ = nullptr;
        }
        // A reused button still has the look and the help text of the last refresh, so both are
        // set each time.
        pause_->setPaused(model_.showPlay());
        pause_->setHelp(model_.playPauseHelp());
    }
}

void MenuPanelView::syncProjects() {
    const std::vector<ProjectStat>& today = model_.todayProjects();
    projects_->setVisible(!today.empty());
    // Taken over all of today's projects, including those past the last row, so the bars are
    // measured against the day's longest project.
    double largest = 0;
    for (const ProjectStat& s : today) largest = std::max(largest, s.seconds);
    // The longest project gets a full bar: with 3600 and 1800 seconds the fractions are 1 and 0.5.
    // A divisor of at least 1 prevents a division by zero, and a day whose longest project has 0.4
    // seconds gets a bar of 0.4, not a full one.
    const double divisor = largest <= 1 ? 1 : largest;
    const bool counting = model_.isCounting();
    for (int i = 0; i < maxProjectRows; ++i) {
        ProjectRowView& v = rows_[size_t(i)];
        if (size_t(i) >= today.size()) {
            v.row->hide();
            continue;
        }
        const ProjectStat& s = today[size_t(i)];
        // Both branches set the colour and the activity, since the row may have shown a different
        // project at the last refresh.
        if (s.isLive) {
            v.dot->setColor(Theme::pause());
            v.dot->setActive(counting);
        } else {
            v.dot->setColor(Theme::raised());
            v.dot->setActive(false);
        }
        v.name->setText(s.name);
        v.client->setText(s.client.value_or(QString()));
        v.client->setVisible(s.client.has_value());
        v.fraction = s.seconds / divisor;
        v.bar->setValues(s.cats, s.seconds, v.fraction);
        v.time->setText(fmtHM(s.seconds));
        // No earnings show as a dash in the dim colour and not as a zero amount.
        const bool paid = s.money > 0;
        v.money->setText(paid ? money(s.money) : QStringLiteral("\u2013"));
        v.money->setColor(paid ? std::function<QColor()>(&Theme::positive) : std::function<QColor()>(&Theme::dim));
        v.row->show();
    }
}

// Rewrites the existing widgets and creates none apart from the ring's button, so it can run as
// often as needed, also while the popover is hidden. Each value that depends on a condition is set
// in both cases; otherwise the one from the previous refresh would remain.
void MenuPanelView::sync() {
    const TrackerStatus& status = model_.status();
    const QColor live = model_.liveColor();

    stateDot_->setColor(live);
    stateDot_->setActive(model_.isCounting());
    stateText_->setText(capitalizedLabel(model_.stateLabel()));
    // The cast holds because build() stores a StatePill in pill_. The field has the plain widget
    // type since StatePill is local to this file and unknown to the header.
    static_cast<StatePill*>(pill_)->color = live;
    pill_->update();

    const bool hasProject = status.project.has_value();
    live_->setVisible(hasProject);
    idle_->setVisible(!hasProject);
    if (hasProject) {
        const QString project = *status.project;
        projectName_->setText(project);
        // Client and revision are each optional: both give two parts with a dot between them, one
        // stands alone without the dot, and none leaves the line empty.
        QStringList parts;
        if (const std::optional<QString> client = model_.clientName(project)) parts << *client;
        if (const std::optional<RevisionStat>& revision = model_.liveRevision()) parts << revision->title;
        subline_->setText(parts.join(QStringLiteral(" \u00B7 ")));
        syncRing();
        timer_->setText(model_.timerText());
        const std::optional<BudgetSummary>& budget = model_.liveBudget();
        const QString line = budget ? budget->line() : QString();
        budget_->setVisible(!line.isEmpty());
        budget_->setText(line);
        // The budget's colour follows from its figures and is handed over as a value, whereas the
        // muted colour is handed over as a function.
        if (budget && budget->hasBudget()) {
            budget_->setFixedColor(budget->color());
        } else {
            budget_->setColor(&Theme::muted);
        }
        allTime_->setText(QStringLiteral("All time on this project: ") + fmtHM(model_.liveAllTimePost()));
    } else {
        idleMessage_->setText(status.message);
        // This is a plain QLabel that knows nothing of the theme, so its colour is renewed at each
        // refresh. applyPopoverAppearance() relies on that when the theme changes.
        QPalette pal = idleMessage_->palette();
        pal.setColor(QPalette::WindowText, Theme::dim());
        idleMessage_->setPalette(pal);
        allTime_->setText(QString());
    }
    allTime_->setVisible(hasProject);

    const double todayTotal = model_.todayTotal();
    // Anything under a minute reads "0m": 59 seconds give "0m", and from 60 on fmtHM() formats the
    // total.
    todayValue_->setText(todayTotal >= 60 ? fmtHM(todayTotal) : QStringLiteral("0m"));
    const double earned = model_.earnedToday();
    earnedValue_->setText(money(earned));
    earnedValue_->setColor(earned > 0 ? std::function<QColor()>(&Theme::positive)
                                      : std::function<QColor()>(&Theme::text));

    syncProjects();
    update();
}

// ---- MenuBarPopover ----

MenuBarPopover::MenuBarPopover(AppModel& model, MenuPanelView::Actions actions, Kind kind, QWidget* parent)
    : QWidget(parent, (kind == Kind::popup ? Qt::Popup : Qt::Window | Qt::WindowStaysOnTopHint) |
                          Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      kind_(kind) {
    // With a compositor the window is larger than the card by the shadow's reach, clear outside
    // the card; without one it draws every pixel it shows.
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing the window must not take the keyboard from the tour's bubble; showAt() leaves out
    // activateWindow() for the same kind.
    if (kind == Kind::shown) setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    // Ties the window's size to the layout's size hint, so the window grows and shrinks by itself
    // when sync() shows or hides rows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    view_ = new MenuPanelView(model, std::move(actions), this);
    layout->addWidget(view_);
    // setComposited() returns early when nothing changes, and the margins and the mask are not set
    // up yet at this point. Starting from the opposite state gets the first report past that
    // check.
    composited_ = !CompositorWatch::shared().running();  // so that the next call applies
    followCompositor(this, [this](bool composited) { setComposited(composited); });
}

void MenuBarPopover::setComposited(bool composited) {
    if (composited == composited_) return;
    // The card keeps its place on screen when the margin around it comes or goes.
    const int before = margin();
    // margin() depends on this field, so the old margin has to be read before the assignment and
    // the new one after it.
    composited_ = composited;
    const int m = margin();
    layout()->setContentsMargins(m, m, m, m);
    // Makes the layout take in the new margins at once, so that adjustSize() does not work with
    // the old size.
    layout()->activate();
    adjustSize();
    // When a compositor appears, the margin goes from 0 to 24 and the window moves by -24 in both
    // directions; the card, now 24 further inside, stays where it was.
    if (isVisible()) move(pos() + QPoint(before - m, before - m));
    reshape();
    update();
}

// The mask is cut for the present size, hence the calls from resizeEvent() and setComposited().
// With a compositor the mask must go, or it would cut off the shadow.
void MenuBarPopover::reshape() {
    if (composited_)
        clearMask();
    else
        setMask(roundedShape(size(), radius));
}

void MenuBarPopover::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reshape();
}

void MenuBarPopover::showEvent(QShowEvent* event) {
    // Qt delivers this event once the native window exists but before it appears, so the hint is
    // in place when the window comes up.
    if (kind_ == Kind::shown) WindowHints::floatAlone(windowHandle());
    QWidget::showEvent(event);
}

void MenuBarPopover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    if (composited_) {
        Shadow::paint(p, card, radius, 18, QPointF(0, 6), Theme::shadowStrong());
    } else {
        // Opaque all over: the shape cuts the corners, and no pixel is left clear (black).
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Theme::borderHover());
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // The edge, so that the popover stands apart from windows of its own colour.
    p.setPen(QPen(Theme::borderHover(), 1));
    p.setBrush(Qt::NoBrush);
    // The line runs half a pixel outside the card, because the view paints over the card's own
    // area afterwards. The radius grows by the same half to stay parallel to the corner. Without a
    // margin there is no room for the line.
    if (composited_)
        p.drawRoundedRect(card.adjusted(-0.5, -0.5, 0.5, 0.5), radius + 0.5, radius + 0.5);
}

QRectF MenuBarPopover::cardRect() const { return QRectF(view_->geometry()); }

void MenuBarPopover::showAt(const QPoint& origin) {
    adjustSize();
    // `origin` is the card's corner: the window reaches past it by the shadow's margin.
    move(origin - QPoint(margin(), margin()));
    show();
    raise();
    if (kind_ == Kind::popup) activateWindow();
}

// Runs for hide() as well as close(), so closed() also comes when Qt itself dismisses the popup
// after a press outside it.
void MenuBarPopover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit closed();
}

// ---- the controller's side of the popover ----

namespace {

// Closes the popover on a press anywhere else in the application.
class OutsideClickFilter : public QObject {
  public:
    OutsideClickFilter(QWidget* popover, QObject* parent) : QObject(parent), popover_(popover) {}

  protected:
    // Installed on the application object, so it sees the events of all its widgets. It returns
    // false throughout: the press that closes the popover still reaches the widget it was meant
    // for.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The tour opens and closes the popover it shows itself.
        const auto* pop = qobject_cast<MenuBarPopover*>(popover_.data());
        if (pop && pop->kind() == MenuBarPopover::Kind::shown) return false;
        if (event->type() == QEvent::MouseButtonPress && popover_ && popover_->isVisible()) {
            // Events for objects that are not widgets, such as a QWindow, give null here and are
            // passed over.
            auto* widget = qobject_cast<QWidget*>(watched);
            // Compares top-level windows, so a press on a button within the popover does not count
            // as outside.
            if (widget && widget->window() != popover_.data()) popover_->close();
        }
        return false;
    }

  private:
    // Guarded, because the filter belongs to the controller and can outlive the popover.
    QPointer<QWidget> popover_;
};

// A click on the item right after the popover closed by a press outside it was that press.
constexpr qint64 reopenGuardMs = 250;

}  // namespace

void AppController::toggleMenuPanel() {
    if (menuPanel && menuPanel->isVisible()) {
        menuPanel->close();
        // close() has just stamped the time through closed(). Resetting it afterwards lets the
        // next click open the popover again without waiting out the guard.
        popoverClosedMs_ = 0;
        return;
    }
    // An item no tray shows has nothing to hang the popover from.
    if (!statusItem || !statusItem->isShown()) return;
    // Zero means no guard. After a close at 1000 ms, a click at 1100 is ignored and one at 1300
    // opens the popover.
    if (popoverClosedMs_ && QDateTime::currentMSecsSinceEpoch() - popoverClosedMs_ < reopenGuardMs) return;

    AppModel& m = model();
    // Refreshed first, because the view reads the model while it is being constructed.
    m.refresh();

    const QPointer<AppController> self(this);
    MenuPanelView::Actions actions;
    actions.closePanel = [self] {
        if (self) self->closeMenuPanel();
    };
    actions.showNewProject = [self] {
        if (self) self->showNewProject();
    };
    actions.quit = [self] {
        if (self) self->terminate();
    };
    // A closed popover is kept until the next opening and replaced here. It cannot be visible at
    // this point, as that case returned at the top.
    if (menuPanel) menuPanel->deleteLater();
    // During the tour its bubble beside the popover keeps the keyboard and the clicks.
    auto* popover = new MenuBarPopover(m, std::move(actions),
                                       m.demo() ? MenuBarPopover::Kind::shown : MenuBarPopover::Kind::popup);
    // The popover has no parent widget, so this ties its life to the controller's. With the
    // popover as context the connection ends when it is deleted earlier, and it is not deleted
    // twice.
    connect(this, &QObject::destroyed, popover, [popover] { delete popover; });
    menuPanel = popover;
    connect(popover, &MenuBarPopover::closed, this, [self] {
        if (self) self->popoverClosedMs_ = QDateTime::currentMSecsSinceEpoch();
    });
    popoverClosedMs_ = 0;

    activateIgnoringOtherApps();
    // The card's rectangle comes from the view's geometry, which has to be laid out before the
    // origin can be computed from it.
    popover->adjustSize();
    popover->showAt(popoverOrigin(popover->cardRect().size().toSize(), popover->margin()));
    watchOutsideClicks(popover);
}

// Returns the top-left corner for a card of `size`, in global coordinates; showAt() takes off the
// margin. For an item at (1880, 3) of 24 by 24, a usable area of 1920 by 1050 starting at (0, 30),
// a card of 340 by 400 and a side of 24, x is first 1721 and is pulled back to 1556, so the shadow
// ends at 1920. y is raised from 31 to 34.
QPoint AppController::popoverOrigin(const QSize& size, int side) const {
    // Without a known place for the item, a one-pixel rectangle at the pointer serves as the
    // anchor.
    QRect anchor;
    if (const std::optional<QRect> item = statusItemGeometry())
        anchor = *item;
    else
        anchor = QRect(options_.cursorPos ? options_.cursorPos() : QCursor::pos(), QSize(1, 1));
    QScreen* screen = QGuiApplication::screenAt(anchor.center());
    // The anchor's centre may lie on no screen at all, in which case the primary one is used.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return anchor.bottomLeft();
    const QRect avail = screen->availableGeometry();
    constexpr int gap = 4;
    // The window reaches past the card by its shadow (`side`): at the screen's sides and bottom
    // all of it stays on screen, so that no window manager shoves it off its place under the item.
    int x = anchor.center().x() - size.width() / 2;
    // std::clamp needs its upper bound to be no less than the lower. On a screen too narrow for
    // the card, the inner maximum makes both equal, and the card starts at the left.
    x = std::clamp(x, avail.left() + side,
                   std::max(avail.left() + side, avail.right() + 1 - size.width() - side));
    int y;
    // The half of the screen the item lies in tells a top panel from a bottom one, where the card
    // ends above the item instead.
    if (anchor.center().y() <= avail.center().y())
        y = std::max(anchor.bottom() + 1 + gap, avail.top() + gap);  // hangs below a top panel
    else
        y = std::min(anchor.top() - size.height() - gap, avail.bottom() + 1 - size.height() - side);
    // Pulls a low-hanging card up until its shadow fits. If the card is taller than the screen,
    // the maximum keeps its top edge in view and lets the bottom run over. The 1 is added because
    // QRect::bottom() is the last row inside.
    y = std::min(y, std::max(avail.top() + gap, avail.bottom() + 1 - size.height() - side));
    return {x, y};
}

void AppController::closeMenuPanel() {
    if (menuPanel && menuPanel->isVisible()) menuPanel->close();
    // A close asked for by a button in the view must not hold back a click on the item right after
    // it, so the stamp from closed() is cleared.
    popoverClosedMs_ = 0;
}

// Sets up three helpers, for presses, for leaving the application and for the popover's end. Any
// earlier set is taken down first, so two never run side by side; a null popover leaves none.
void AppController::watchOutsideClicks(QWidget* popover) {
    stopWatchingOutsideClicks();
    if (!popover) return;
    const QPointer<AppController> self(this);
    const QPointer<QWidget> panel(popover);

    auto* monitor = new OutsideClickFilter(popover, this);
    qApp->installEventFilter(monitor);
    panelClickMonitor = monitor;

    // Leaving the application closes it (once it has been the active one since opening).
    auto* resign = new QObject(this);
    // The application may still be inactive when the popover opens, and a report of that must not
    // close it at once. The flag is shared so that it lasts from one call of the handler to the
    // next.
    auto seenActive = std::make_shared<bool>(QGuiApplication::applicationState() == Qt::ApplicationActive);
    // The helper object is the connection's context, so deleting it ends the connection. The
    // comparison with menuPanel keeps a watch from closing a popover that is no longer the current
    // one.
    connect(qApp, &QGuiApplication::applicationStateChanged, resign, [self, panel, seenActive](Qt::ApplicationState state) {
        if (!self || !panel) return;
        if (state == Qt::ApplicationActive) {
            *seenActive = true;
        } else if (*seenActive && panel->isVisible() && panel == self->menuPanel.data()) {
            panel->close();
        }
    });
    panelResignObserver = resign;

    auto* closeObserver = new QObject(this);
    // A MenuBarPopover reports its closing by a signal; for any other widget the watch lasts until
    // it is destroyed.
    if (auto* pop = qobject_cast<MenuBarPopover*>(popover))
        connect(pop, &MenuBarPopover::closed, closeObserver, [self] {
            if (self) self->stopWatchingOutsideClicks();
        });
    else
        connect(popover, &QObject::destroyed, closeObserver, [self] {
            if (self) self->stopWatchingOutsideClicks();
        });
    panelCloseObserver = closeObserver;
}

// Can run from inside the click filter itself, whose close() leads here through closed(). Hence
// deleteLater() and not delete: the filter and the close observer may still be on the call stack.
// Clearing the pointers makes a second call harmless.
void AppController::stopWatchingOutsideClicks() {
    if (panelClickMonitor) {
        qApp->removeEventFilter(panelClickMonitor);
        panelClickMonitor->deleteLater();
    }
    if (panelResignObserver) panelResignObserver->deleteLater();
    if (panelCloseObserver) panelCloseObserver->deleteLater();
    panelClickMonitor = nullptr;
    panelResignObserver = nullptr;
    panelCloseObserver = nullptr;
}

void AppController::applyPopoverAppearance() {
    if (!menuPanel) return;
    // sync() renews the colours that were handed over as values; the repaints that follow cover
    // those looked up while painting. findChildren() searches the whole tree, so nested widgets
    // are reached too.
    menuPanel->view()->sync();
    menuPanel->update();
    for (QWidget* child : menuPanel->findChildren<QWidget*>()) child->update();
}
