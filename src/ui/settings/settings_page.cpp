/*
 * Builds the settings page as a column of cards, each row tying a control to a stored setting or
 * to an action of the model or its controller's hooks. The constructor runs the build methods in
 * the order the cards appear; they create the widgets and add closures to syncs_ that copy the
 * current values back into them. A user's change goes through a row's callback into the settings,
 * the model or a hook, and mostly ends in tick(), which raises a counter on the model. The model's
 * changes lead to sync(), which runs those closures and refreshes the list of untracked projects.
 * The maps filled on the way are keyed by row or button title, so a title has to be unique within
 * its map.
 */
#include "ui/settings/settings_page.h"

#include "foundation/appearance.h"
#include "foundation/desktop_words.h"
#include "foundation/durations.h"
#include "foundation/login_item.h"
#include "foundation/money.h"
#include "foundation/settings.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "report/report_data.h"
#include "store/billing.h"
#include "store/extras.h"
#include "tracker/tracker_status.h"
#include "ui/kit/card_background.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/header_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_layout.h"
#include "ui/kit/page_scroll.h"
#include "ui/settings/settings_fields.h"
#include "ui/stats/stats_parts.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/kit/view_sync.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QPushButton>

#include <algorithm>

namespace {

// Seconds, in the order of the segments: the well's labels, its selected index and the value
// handed to the model all use the position in this list. 300 is index 2.
const std::vector<qint64> idleChoices{30, 60, 300, 600};
// The stored words for the logo choice, in the order of the segments None, Mark and My logo.
// Reordering one list without the other would store the wrong mode.
const QStringList logoModes{QStringLiteral("none"), QStringLiteral("mark"), QStringLiteral("custom")};

// The text of a minutes choice in the calendar pickers: 0 gives "Off", 5 gives "5 min".
QString minutesLabel(qint64 m) { return m == 0 ? QStringLiteral("Off") : QString::number(m) + QStringLiteral(" min"); }

}  // namespace

// A field that still has the focus commits its edit while the page is whole: left to QWidget's
// teardown, that focus-out would run the page's actions on a page that is half gone.
SettingsPage::~SettingsPage() {
    // clearFocus sends the focus-out at once, so a commit field saves here, while the callback's
    // page, model pointer and maps still exist. Focus outside this page is left alone.
    QWidget* focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused)) focused->clearFocus();
}

SettingsPage::SettingsPage(AppModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* page = KitLayout::vbox(14, this);

    page->addWidget(pageTitle(QStringLiteral("Settings"), QStringLiteral("Preferences"), this));

    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    // Must exist before the first build method runs, since section() adds each card to it.
    column_ = KitLayout::vbox(12, content);
    column_->setContentsMargins(4, 4, 4, 14);
    scroll_ = new PageScroll(content, std::nullopt, this);
    auto* scrollRow = KitLayout::hbox(0);
    // The -4 margins cancel the 4 at the left and right of the content, so the cards line up with
    // the page title while the scroll area reaches 4 further out on each side.
    scrollRow->setContentsMargins(-4, 0, -4, 0);
    scrollRow->addWidget(scroll_);
    page->addLayout(scrollRow, 1);

    buildLook();
    buildTracking();
    buildRates();
    buildReports();
    buildNotifications();
    buildCalendarAndStartup();
    buildClients();
    buildHelpAndReset();
    // Takes the spare height below the last card, so a tall window does not stretch the cards.
    column_->addStretch(1);

    // Follows the model while the page shows; a change while it is away is caught up as it
    // shows again.
    if (model_) new SyncQueue(model_.data(), this, [this] { sync(); });
    // The closures only run here for the first time: until then the pickers have no items and the
    // "Round up after" row is not yet shown or hidden by its rule. It runs without a model too,
    // where no SyncQueue is made.
    sync();
}

// Runs the closures in the order they were registered, then the untracked list. They hold plain
// pointers to the page's widgets, so a row that has one must live as long as the page. A closure
// should only read the state: raising the tick from here would change the very model the page
// follows.
void SettingsPage::sync() {
    for (const auto& s : syncs_) s();
    syncIgnored();
}

// Many rows write to Settings, which is not part of the model, so this counter is what turns such
// a write into a model change. Call it after the write, so that whoever reacts reads the new
// value. Without a model it does nothing.
void SettingsPage::tick() {
    if (model_) model_->setSettingsTick(model_->settingsTick() + 1);
}

// ---- the frame ----

QVBoxLayout* SettingsPage::section(const QString& title) {
    // The card is created without a parent and gets one when column_ takes it in below. The
    // returned layout belongs to the card, and callers add their rows to it.
    auto* card = new CardBackground(14, false, false, std::nullopt);
    auto* col = KitLayout::vbox(10, card);
    col->setContentsMargins(14, 12, 14, 12);
    col->setAlignment(Qt::AlignTop);
    col->addWidget(new Eyebrow(title, card));
    column_->addWidget(card);
    return col;
}

// Lays out one row: title and footnote on the left, the control on the right. The row takes over
// the control, but has no parent itself until the caller adds it to a section. The key is what
// row() and footnote() look up; it can differ from the visible title, and using one twice would
// replace the earlier entry.
QWidget* SettingsPage::line(const QString& key, const QString& title, const QString& footnote, QWidget* control) {
    auto* row = new QWidget;
    auto* h = KitLayout::hbox(10, row);
    auto* labels = KitLayout::vbox(1);
    labels->addWidget(new KitLabel(title, KitFont::font(13), Theme::text, row));
    // Made in its row: shown with no parent, it would open as a window of its own first.
    auto* foot = new SettingsFootnote(footnote, row);
    // An empty footnote is hidden but still made and registered, so a lookup by key finds a label
    // for each row.
    if (footnote.isEmpty()) foot->hide();
    labels->addWidget(foot);
    footnotes_[key] = foot;
    h->addLayout(labels, 1);
    h->addSpacing(8);
    // The control keeps its own size and the labels, with stretch 1, take the rest of the width,
    // so a long footnote wraps instead of squeezing the control.
    control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    h->addWidget(control, 0, Qt::AlignVCenter);
    rows_[key] = row;
    return row;
}

// Adds a switch whose action has to flip the stored value by itself: the new state the switch
// passes in is ignored. The value function is read again at each sync, so if the action changed
// nothing, the switch goes back to what is stored.
SheetSwitch* SettingsPage::addToggle(QVBoxLayout* sec, const QString& title, const QString& footnote,
                                     std::function<bool()> value, std::function<void()> action) {
    // The switch stores nothing: it runs the row's action, then raises the tick.
    auto* sw = new SheetSwitch(Binding<bool>{value, [this, action](bool) {
                                                 // The action comes first, so the sync that follows
                                                 // the tick reads the flipped value.
                                                 action();
                                                 tick();
                                             }});
    sec->addWidget(line(title, title, footnote, sw));
    switches_[title] = sw;
    syncs_.push_back([sw] { sw->sync(); });
    return sw;
}

// Adds a drop-down whose items are pairs of a value and its label. Unlike addToggle it raises no
// tick of its own: each pick function has to store the value and call tick() itself.
SheetPicker* SettingsPage::addPicker(QVBoxLayout* sec, const QString& title, const QString& footnote, int width,
                                     std::vector<std::pair<qint64, QString>> items, std::function<qint64()> value,
                                     std::function<void(qint64)> pick) {
    auto* picker = new SheetPicker(Binding<qint64>{value, [pick](const qint64& v) { pick(v); }});
    picker->setFixedWidth(width);
    sec->addWidget(line(title, title, footnote, picker));
    pickers_[title] = picker;
    syncs_.push_back([picker, items, value] {
        // The items are handed over here and not at creation, so the picker is filled by the
        // page's first sync. The check for an unknown value has to follow, as it overrides the
        // index this leaves.
        picker->sync(items);
        const qint64 v = value();
        // A stored value that is none of the choices shows no choice.
        if (std::none_of(items.begin(), items.end(), [v](const auto& i) { return i.first == v; }))
            picker->setCurrentIndex(-1);
    });
    return picker;
}

// Makes a segmented control that works with positions, where -1 means that no segment is selected.
// The caller places it in a row; the closure added here keeps it in step with the stored value.
SegmentedWell* SettingsPage::well(const QStringList& labels, std::function<int()> selected,
                                  std::function<void(int)> pick) {
    // selected is called here, before the next statement moves it into the closure. Swapping the
    // two would call an empty function.
    auto* w = new SegmentedWell(labels, selected(), std::move(pick));
    syncs_.push_back([w, selected = std::move(selected)] { w->setSelected(selected()); });
    return w;
}

// ---- Look ----

void SettingsPage::buildLook() {
    QVBoxLayout* sec = section(QStringLiteral("Look"));
    const auto& cases = Appearances::allCases;
    // The labels must stand in the order of Appearances::allCases, because a segment's index is
    // used directly as an index into that list.
    appearance_ = well(
        {QStringLiteral("Dark"), QStringLiteral("Light"), QStringLiteral("System")},
        [] {
            const auto it = std::find(cases.begin(), cases.end(), Settings::shared().appearance());
            return it == cases.end() ? -1 : int(it - cases.begin());
        },
        [this](int i) {
            // The change is made by the controller's hook, not by the page. Without a model,
            // controller or hook nothing is set, and the well shows the stored appearance again at
            // the next sync.
            if (i >= 0 && i < int(Appearances::allCases.size()) && model_)
                if (auto hooks = model_->controller(); hooks && hooks->setAppearance)
                    hooks->setAppearance(Appearances::allCases[std::size_t(i)]);
            tick();
        });
    sec->addWidget(line(QStringLiteral("Appearance"), QStringLiteral("Appearance"), QString(), appearance_));

    sidebar_ = well(
        {QStringLiteral("Labels"), QStringLiteral("Icons only")},
        [this] {
            if (!model_) return -1;
            const SidebarMode m = model_->sidebar();
            // A sidebar mode other than these two selects neither segment.
            return m == SidebarMode::open ? 0 : m == SidebarMode::icons ? 1 : -1;
        },
        [this](int i) {
            if (!model_ || i < 0 || i > 1) return;
            model_->setSidebar(i == 0 ? SidebarMode::open : SidebarMode::icons);
        });
    sec->addWidget(
        line(QStringLiteral("Side panel"), QStringLiteral("Side panel"),
             DesktopWords::adapt(QStringLiteral("The sidebar icon at the top switches too (\u2303\u2318S)")),
             sidebar_));
}

// ---- Tracking ----

void SettingsPage::buildTracking() {
    QVBoxLayout* sec = section(QStringLiteral("Tracking"));
    QStringList labels;
    for (qint64 secs : idleChoices) labels << fmtShort(secs);
    idle_ = well(
        labels,
        [this] {
            // Without a model the time counts as 0, which is not among the choices, so no segment
            // is selected.
            const qint64 t = model_ ? model_->idleSeconds() : 0;
            const auto it = std::find(idleChoices.begin(), idleChoices.end(), t);
            return it == idleChoices.end() ? -1 : int(it - idleChoices.begin());
        },
        [this](int i) {
            // The index is checked before it is used on idleChoices, so -1 or a position past the
            // end changes nothing.
            if (!model_ || i < 0 || i >= int(idleChoices.size())) return;
            model_->setIdle(idleChoices[std::size_t(i)]);
            tick();
        });
    customIdle_ = new HeaderButton(QStringLiteral("Custom\u2026"), false, [this] {
        if (!model_) return;
        model_->customIdle();
        tick();
    });
    auto* control = new QWidget;
    auto* h = KitLayout::hbox(6, control);
    h->addWidget(idle_);
    h->addWidget(customIdle_);
    const QString title = QStringLiteral("Pause when inactive for");
    QWidget* row = line(title, title, QStringLiteral("No keyboard or mouse input for this long pauses the timer"),
                        control);
    // Where no source tells the idle time, the pause can never happen: say so here.
    idleNote_ = new KitLabel(TrackerMessages::idlePauseUnavailable, KitFont::font(10, QFont::Medium), Theme::idle,
                             row);
    // Relies on the layout line() builds: the first item of the row's horizontal layout is the
    // column with title and footnote, so the note lands under the footnote. The casts are
    // unchecked; a different order in line() would make them wrong without a compile error.
    static_cast<QVBoxLayout*>(static_cast<QHBoxLayout*>(row->layout())->itemAt(0)->layout())->addWidget(idleNote_);
    sec->addWidget(row);
    syncs_.push_back([this] {
        if (!model_) return;
        const qint64 t = model_->idleSeconds();
        // Decides between the well and the button. With 300 stored, the well marks its third
        // segment and the button reads "Custom…" in its plain look. With 420 stored, the well
        // marks nothing and the button is highlighted and shows the time after "Custom: ".
        const bool preset = std::find(idleChoices.begin(), idleChoices.end(), t) != idleChoices.end();
        customIdle_->setTitle(preset ? QStringLiteral("Custom\u2026") : QStringLiteral("Custom: ") + fmtShort(t));
        customIdle_->setHighlighted(!preset);
        idleNote_->setVisible(model_->status().idleUnavailable);
    });

    addToggle(sec, QStringLiteral("Ask about time away"),
              QStringLiteral("Back after 2+ minutes? Choose whether to keep that time"),
              [] { return Settings::shared().askAboutAway(); },
              [this] {
                  if (model_) model_->toggleAskAboutAway();
              });
}

// ---- Rates and charging ----

QString SettingsPage::roundAfterHint(const Settings& settings) {
    // Puts the rounding rule into words: a is the step and b the chosen limit, both in minutes.
    // The limit that counts, m, is never more than half a step. Step 15 with limit 5 gives m = 5,
    // so "Up to 5 min past a step rounds down". Step 30 with limit 30 gives m = 15; twice that is
    // the whole step, so the text becomes "15 min or more past a step rounds up".
    const qint64 a = settings.roundMinutes();
    const qint64 b = settings.roundAfterMinutes();
    const qint64 m = std::min(a / 2, b);
    QString text;
    // A limit of 0 is tested first: m would be 0 as well, and the next branch would say "Up to 0
    // min".
    if (b == 0)
        text = QStringLiteral("Any time past a step rounds up");
    else if (a > 2 * m)
        text = QStringLiteral("Up to ") + QString::number(m) + QStringLiteral(" min past a step rounds down");
    else
        text = QString::number(m) + QStringLiteral(" min or more past a step rounds up, under that it rounds down");
    // Sample times in seconds, chosen to fit the step. For an hour or more they are 22:05, 1:40
    // and 7:30, that is 5, 40 and 30 minutes past the hour. For shorter steps they are 1:02 and
    // 1:20; with a step of 15 these lie 2 and 5 minutes past one.
    const std::vector<double> examples =
        a >= 60 ? std::vector<double>{79500, 6000, 27000} : std::vector<double>{3720, 4800};
    QStringList parts;
    // The results come from billedSeconds with the same step and limit, not from fixed text, so
    // the examples change with the settings.
    for (double s : examples)
        parts << fmtHM(s) + QStringLiteral(" \u2192 ") + fmtBilled(billedSeconds(s, int(a), int(b)));
    return text + QStringLiteral(". e.g. ") + parts.join(QStringLiteral(", "));
}

void SettingsPage::buildRates() {
    QVBoxLayout* sec = section(QStringLiteral("Rates and charging"));
    Settings& st = Settings::shared();
    // The amount is read once, as the page is built; later syncs change only the unit beside it.
    rate_ = new SettingsAmountField(st.defaultRate(), currencySymbol() + QStringLiteral("/h"), QStringLiteral("none"),
                                    [this](double v) {
                                        Settings::shared().setDefaultRate(v);
                                        tick();
                                    });
    sec->addWidget(line(QStringLiteral("Default hourly rate"), QStringLiteral("Default hourly rate"),
                        QStringLiteral("Optional. Empty: new clients and projects ask for their rate. A client's "
                                       "rate overrides it, a project's rate overrides the client's."),
                        rate_));

    std::vector<std::pair<qint64, QString>> currencies;
    const auto& choices = currencyChoices();
    // The picker's value is the position in currencyChoices(), not the code. The value and pick
    // functions below translate between the two, so all three must use the same list.
    for (std::size_t i = 0; i < choices.size(); ++i) currencies.emplace_back(qint64(i), choices[i].label);
    addPicker(sec, QStringLiteral("Currency"), QString(), 170, currencies,
              [] {
                  const auto& c = currencyChoices();
                  const QString code = Settings::shared().currency();
                  for (std::size_t i = 0; i < c.size(); ++i)
                      if (c[i].code == code) return qint64(i);
                  // A stored code that is not in the list gives -1, which matches no item, so the
                  // picker shows no choice.
                  return qint64(-1);
              },
              [this](qint64 i) {
                  const auto& c = currencyChoices();
                  if (i < 0 || i >= qint64(c.size()) || !model_) return;
                  model_->setCurrency(c[std::size_t(i)].code);
                  tick();
              });

    addPicker(sec, QStringLiteral("Round billed time"),
              QStringLiteral("Only what you charge. Tracked time, the calendar and timers stay exact. Filming and "
                             "post-production are rounded separately; shoot days stay days."),
              150,
              {{0, QStringLiteral("Off")}, {15, QStringLiteral("To 15 minutes")}, {30, QStringLiteral("To 30 minutes")},
               {60, QStringLiteral("To the hour")}},
              [] { return Settings::shared().roundMinutes(); },
              [this](qint64 m) {
                  // The new step is stored before the tick and the refresh, so whatever they set
                  // off already reads it. The limit picker below keeps the same order.
                  Settings::shared().setRoundMinutes(m);
                  tick();
                  if (model_) model_->refresh();
              });

    const QString after = QStringLiteral("Round up after");
    // The hint passed here is only the first text. It depends on the step as well as on this
    // limit, so the closure at the end of this method writes it anew.
    addPicker(sec, after, roundAfterHint(st), 150,
              {{0, QStringLiteral("Always")}, {5, QStringLiteral("5 minutes")}, {10, QStringLiteral("10 minutes")},
               {15, QStringLiteral("15 minutes")}, {30, QStringLiteral("30 minutes")}},
              [] { return Settings::shared().roundAfterMinutes(); },
              [this](qint64 m) {
                  Settings::shared().setRoundAfterMinutes(m);
                  tick();
                  if (model_) model_->refresh();
              });

    distance_ = new SettingsAmountField(st.distanceRate(), QString(), QStringLiteral("0"), [this](double v) {
        Settings::shared().setDistanceRate(v);
        tick();
    });
    QWidget* distanceRow =
        line(QStringLiteral("Rate per"),
             QStringLiteral("Rate per ") + (DistanceUnit::usesMiles() ? QStringLiteral("mile") : QStringLiteral("km")),
             QStringLiteral("Filled in when you add a Driving extra; you can change it per trip"), distance_);
    sec->addWidget(distanceRow);

    // Registered after the rows it uses: at() throws for a key that is missing, so the "Round up
    // after" row has to be added under exactly this title.
    syncs_.push_back([this, after] {
        const Settings& s = Settings::shared();
        const QString symbol = currencySymbol();
        rate_->setUnit(symbol + QStringLiteral("/h"));
        distance_->setUnit(symbol + QStringLiteral("/") + DistanceUnit::shortLabel());
        // With rounding off the step is 0 and the limit has nothing to act on, so the whole row
        // disappears.
        rows_.at(after)->setVisible(s.roundMinutes() >= 1);
        const QString hint = roundAfterHint(s);
        // Set only if the text differs, so a sync that changes nothing here does not make the
        // footnote lay out its text again.
        if (footnotes_.at(after)->text() != hint) footnotes_.at(after)->setText(hint);
    });
}

// ---- Reports ----

void SettingsPage::buildReports() {
    QVBoxLayout* sec = section(QStringLiteral("Reports"));
    name_ = new SettingsTextField(Settings::shared().reportName(), QStringLiteral("none"), 200,
                                  [this](const QString& text) {
                                      Settings::shared().setReportName(text);
                                      tick();
                                  });
    sec->addWidget(line(QStringLiteral("Name on reports"), QStringLiteral("Name on reports"),
                        QStringLiteral("Printed in the bar at the top of the PDF. Leave it empty to show only "
                                       "the project."),
                        name_));

    auto* logoControl = new QWidget;
    auto* h = KitLayout::hbox(8, logoControl);
    logo_ = new ReportLogoWell;
    h->addWidget(logo_);
    logoMode_ = well(
        {QStringLiteral("None"), QStringLiteral("Mark"), QStringLiteral("My logo")},
        [] {
            const QString mode = Settings::shared().reportLogo();
            // A stored mode that is not in the list gives -1, and no segment is selected.
            return int(logoModes.indexOf(mode));
        },
        [this](int i) {
            if (i < 0 || i >= logoModes.size()) return;
            const QString mode = logoModes[i];
            if (mode == QLatin1String("custom")) {
                // Only a logo that was picked and stored makes "My logo" the choice.
                auto hooks = model_ ? model_->controller() : nullptr;
                // If the hook is absent or returns false, for example, the stored mode stays as it
                // was. The tick below runs all the same, so the next sync puts the well back on
                // that mode.
                if (hooks && hooks->pickReportLogo && hooks->pickReportLogo()) Settings::shared().setReportLogo(mode);
            } else {
                Settings::shared().setReportLogo(mode);
            }
            tick();
        });
    h->addWidget(logoMode_);
    sec->addWidget(line(QStringLiteral("Logo"), QStringLiteral("Logo"),
                        QStringLiteral("A PNG, JPG or SVG, next to the name. Or the Tarnvelle mark."), logoControl));

    // The colour panel outlives the page: its action holds the model, not the page.
    accent_ = new AccentPicker([model = QPointer<AppModel>(model_)](const QString& hex) {
        // The accent is stored even if the model has gone; the guarded pointer is then null and
        // only the counter is skipped. Calling tick() here would need the page, which may no
        // longer exist when the panel reports a colour.
        Settings::shared().setReportAccent(hex);
        if (model) model->setSettingsTick(model->settingsTick() + 1);
    });
    sec->addWidget(line(QStringLiteral("Accent colour"), QStringLiteral("Accent colour"),
                        QStringLiteral("The bar at the top of the report. The pipette opens the colour picker."),
                        accent_));

    addToggle(sec, QStringLiteral("Hide my rates"),
              QStringLiteral("On: new exports leave out your \u20AC/h, but keep the amounts."),
              [] { return Settings::shared().reportHideRates(); },
              [] { ReportOptions::setHideRates(!Settings::shared().reportHideRates()); });

    // Refreshes only the preview and the accent. The name field is not among them: it keeps what
    // it shows while the page lives.
    syncs_.push_back([this] {
        const Settings& s = Settings::shared();
        logo_->setMode(s.reportLogo());
        accent_->setHex(s.reportAccent());
    });
}

// ---- Notifications, Calendar, Startup ----

void SettingsPage::buildNotifications() {
    QVBoxLayout* sec = section(QStringLiteral("Notifications"));
    // One entry per switch, with the getter and setter as pointers to members of Settings. A
    // further notification needs only a new entry with a title not used by another switch.
    struct Row {
        const char* title;
        const char* footnote;
        bool (Settings::*get)() const;
        void (Settings::*set)(bool);
    };
    const Row rows[] = {
        {"Budget alerts", "At 80% and 100% of a project's quote", &Settings::notifyBudget, &Settings::setNotifyBudget},
        {"Retainer alerts", "At 80% and 100% of a client's allowance for the period", &Settings::notifyRetainer,
         &Settings::setNotifyRetainer},
        {"Forgotten projects", "A project untouched for 30 days: mark it as completed?", &Settings::notifyForgotten,
         &Settings::setNotifyForgotten},
        {"Weekly summary", "Monday morning: last week's hours, earnings and top project", &Settings::notifyWeekly,
         &Settings::setNotifyWeekly},
    };
    for (const Row& r : rows) {
        // Copied out of the entry because the closures outlive this method, while rows is a local
        // array.
        const auto get = r.get;
        const auto set = r.set;
        // The action reads the stored value at the moment of the flip and writes its opposite.
        addToggle(sec, QString::fromUtf8(r.title), QString::fromUtf8(r.footnote),
                  [get] { return (Settings::shared().*get)(); },
                  [get, set] { (Settings::shared().*set)(!(Settings::shared().*get)()); });
    }
}

void SettingsPage::buildCalendarAndStartup() {
    QVBoxLayout* cal = section(QStringLiteral("Calendar"));
    std::vector<std::pair<qint64, QString>> join, hide;
    // The two lists differ: 15 minutes can be chosen for joining but not for hiding. A stored hide
    // value of 15 would therefore show no choice.
    for (qint64 m : {0, 2, 5, 10, 15}) join.emplace_back(m, minutesLabel(m));
    for (qint64 m : {0, 2, 5, 10}) hide.emplace_back(m, minutesLabel(m));
    addPicker(cal, QStringLiteral("Join pauses shorter than"),
              QStringLiteral("e.g. 5 min: two Editing stretches with a 3-minute pause show as one block. Only "
                             "changes how the calendar looks \u2013 totals and CSV stay the same."),
              110, join, [] { return Settings::shared().calMergeMinutes(); },
              [this](qint64 m) {
                  // Tick only, without the refresh the rounding pickers make: this value affects
                  // how the calendar is drawn, not the totals.
                  Settings::shared().setCalMergeMinutes(m);
                  tick();
              });
    addPicker(cal, QStringLiteral("Hide work blocks shorter than"),
              QStringLiteral("e.g. 5 min: a 4-minute stretch between two long breaks isn't drawn, but still counts."),
              110, hide, [] { return Settings::shared().calHideMinutes(); },
              [this](qint64 m) {
                  Settings::shared().setCalHideMinutes(m);
                  tick();
              });

    QVBoxLayout* start = section(QStringLiteral("Startup"));
    // The switch shows what the system says, not the model's copy.
    addToggle(start, QStringLiteral("Launch at login"), QString(), [] { return LoginItem::isEnabled(); },
              [this] {
                  // If the system did not take the change, the sync after the tick reads LoginItem
                  // again and the switch shows the real state.
                  if (model_) model_->toggleLaunchAtLogin();
              });
    addToggle(start, QStringLiteral("Show when DaVinci Resolve opens"),
              QStringLiteral("The window appears when Resolve starts"),
              [] { return Settings::shared().showWithResolve(); },
              [this] {
                  if (model_) model_->toggleShowWithResolve();
              });
}

// ---- Clients & projects, Help, Danger zone ----

void SettingsPage::buildClients() {
    QVBoxLayout* sec = section(QStringLiteral("Clients & projects"));
    auto* open = new HeaderButton(QStringLiteral("Open Clients"), true, [this] {
        if (model_) model_->setSection(AppSection::clients);
    });
    buttons_[QStringLiteral("Open Clients")] = open;
    sec->addWidget(line(QStringLiteral("Clients"), QStringLiteral("Clients"),
                        QStringLiteral("Earnings, projects and retainers"), open));

    // The heading, then one line per name in the list's order.
    ignoredBlock_ = new QWidget;
    auto* block = KitLayout::vbox(6, ignoredBlock_);
    block->addWidget(
        new KitLabel(QStringLiteral("Not tracked projects"), KitFont::font(13), Theme::text, ignoredBlock_));
    // A layout of its own for the names, so the heading above is never among the rows that
    // syncIgnored() adds and ignoredShown() reads.
    ignoredColumn_ = KitLayout::vbox(6);
    block->addLayout(ignoredColumn_);
    sec->addWidget(ignoredBlock_);
}

// Brings the rows in line with the model's list. Without a model the list is empty, and an empty
// list hides the block with its heading.
void SettingsPage::syncIgnored() {
    const std::vector<QString> names = model_ ? model_->ignoredList() : std::vector<QString>{};
    ignoredBlock_->setVisible(!names.empty());
    // The function passed in builds the row for one name; ignored_ keeps that row and its button
    // under the name.
    SheetParts::reconcile<QString, IgnoredRow>(ignored_, ignoredColumn_, names, [this](const QString& name) {
        IgnoredRow r;
        r.row = new QWidget(ignoredBlock_);
        auto* h = KitLayout::hbox(8, r.row);
        auto* label = new KitLabel(name, KitFont::font(12), Theme::muted, r.row);
        // The label's own width is ignored and it takes what the button leaves, so a very long
        // project name cannot widen the page.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(label, 1);
        // The name is captured by value, since the button is clicked long after this call has
        // returned.
        r.button = new HeaderButton(QStringLiteral("Track again"), true, [this, name] {
            if (model_) model_->trackAgain(name);
        });
        h->addWidget(r.button);
        return r;
    });
}

void SettingsPage::buildHelpAndReset() {
    QVBoxLayout* help = section(QStringLiteral("Help"));
    auto* show = new HeaderButton(QStringLiteral("Show\u2026"), true, [this] {
        auto hooks = model_ ? model_->controller() : nullptr;
        if (hooks && hooks->showOnboarding) hooks->showOnboarding();
    });
    buttons_[QStringLiteral("Show\u2026")] = show;
    help->addWidget(line(QStringLiteral("Getting started"), QStringLiteral("Getting started"),
                         QStringLiteral("The short tour from the first launch"), show));
    version_ = new KitLabel(QCoreApplication::applicationVersion(),
                            KitFont::font(12, QFont::Normal, KitFont::Design::monospaced), Theme::muted);
    help->addWidget(line(QStringLiteral("Version"), QStringLiteral("Version"), QString(), version_));

    QVBoxLayout* danger = section(QStringLiteral("Danger zone"));
    reset_ = new QPushButton(QStringLiteral("Reset\u2026"));
    reset_->setFont(KitFont::font(13));
    // The page only asks the controller's hook to reset and deletes nothing itself; without a hook
    // the click has no effect.
    connect(reset_, &QPushButton::clicked, this, [this] {
        auto hooks = model_ ? model_->controller() : nullptr;
        if (hooks && hooks->resetAllStats) hooks->resetAllStats();
    });
    danger->addWidget(line(QStringLiteral("Reset all stats"), QStringLiteral("Reset all stats"),
                           QStringLiteral("Deletes all tracked time. A backup is made first."), reset_));
    syncs_.push_back([this] {
        // The theme is applied first and the text colour set on the palette that results. The
        // other way round, the theme could overwrite the warning colour. Doing both at each sync
        // lets the button follow a change of appearance.
        SheetParts::applyTheme(reset_);
        QPalette pal = reset_->palette();
        pal.setColor(QPalette::ButtonText, Theme::negative());
        reset_->setPalette(pal);
    });
}

// ---- for tests ----

QWidget* SettingsPage::row(const QString& title) const {
    // Looks the key up without adding it: an unknown title gives null, as in the lookups for
    // pickers, switches and buttons below.
    const auto it = rows_.find(title);
    return it == rows_.end() ? nullptr : it->second;
}

QString SettingsPage::footnote(const QString& title) const {
    const auto it = footnotes_.find(title);
    // isHidden tells whether the label itself was hidden, not whether the page is on screen, so
    // this works before the page is shown. An unknown title and a hidden footnote both give an
    // empty text.
    return it == footnotes_.end() || it->second->isHidden() ? QString() : it->second->text();
}

SheetPicker* SettingsPage::picker(const QString& title) const {
    const auto it = pickers_.find(title);
    return it == pickers_.end() ? nullptr : it->second;
}

SheetSwitch* SettingsPage::toggle(const QString& title) const {
    const auto it = switches_.find(title);
    return it == switches_.end() ? nullptr : it->second;
}

HeaderButton* SettingsPage::button(const QString& title) const {
    const auto it = buttons_.find(title);
    return it == buttons_.end() ? nullptr : it->second;
}

// Returns the names in the order they stand on the page. It walks the layout and finds each
// widget's name in ignored_, because the map's own order need not be the order shown.
std::vector<QString> SettingsPage::ignoredShown() const {
    std::vector<QString> out;
    if (ignoredBlock_->isHidden()) return out;
    for (int i = 0; i < ignoredColumn_->count(); ++i) {
        QWidget* w = ignoredColumn_->itemAt(i)->widget();
        for (const auto& [name, r] : ignored_)
            if (r.row == w) out.push_back(name);
    }
    return out;
}

// Null for a name that has no row at the moment; the list is only as current as the last sync.
HeaderButton* SettingsPage::trackAgainButton(const QString& name) const {
    const auto it = ignored_.find(name);
    return it == ignored_.end() ? nullptr : it->second.button;
}
