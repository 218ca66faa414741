/*
 * Draws the navigation column and keeps it in step with the model. The constructor builds the open
 * and the icons-only form of the header and live box once; sync() then shows the form that fits
 * the sidebar mode and copies the section, state, project and timer into it. Click handlers write
 * to the model or call its controller and leave the widgets alone; the SyncQueue callback runs
 * sync(), which brings the column up to date. The panel behind the items is painted from a cached
 * image.
 */
#include "ui/main/sidebar.h"

#include "foundation/brand.h"
#include "foundation/desktop_words.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/brand_mark.h"
#include "ui/kit/card_background.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/kit/pulse_dot.h"
#include "ui/kit/shadow_layer.h"
#include "ui/kit/symbols.h"
#include "ui/kit/tour_spot.h"
#include "ui/main/live_texts.h"
#include "ui/main/main_widgets.h"
#include "ui/kit/view_sync.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

// Settings is left out: the constructor adds it at the foot, and sync() and item() treat it apart
// from this list.
std::vector<AppSection> mainSections() {
    return {AppSection::tracker, AppSection::calendar, AppSection::stats, AppSection::clients};
}

QString icon(AppSection section) {
    switch (section) {
    case AppSection::tracker: return QStringLiteral("stopwatch");
    case AppSection::calendar: return QStringLiteral("calendar");
    case AppSection::stats: return QStringLiteral("chart.bar.xaxis");
    case AppSection::clients: return QStringLiteral("person.2");
    case AppSection::settings: return QStringLiteral("gearshape");
    }
    // A value without a case gets an empty name. With no default case, a compiler can still warn
    // when a new section is missing above.
    return {};
}

SideItem::SideItem(const QString& icon, const QString& title, std::function<void()> action, QWidget* parent)
    : PressStyle(120, 4, parent), icon_(icon), title_(title) {
    setAction(std::move(action));
    setFixedHeight(36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

// The title moves into the tooltip while it is not drawn, and the tooltip is cleared again when
// the labels return. A caller that wants another tooltip has to set it after this call.
void SideItem::setIconsOnly(bool on) {
    if (iconsOnly_ == on) return;
    iconsOnly_ = on;
    setToolTip(on ? title_ : QString());
    if (on) setFixedWidth(38);
    else {
        // setFixedWidth() set both the minimum and the maximum to 38, so both limits have to be
        // lifted or the item would stay narrow.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    refresh();
}

void SideItem::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    refresh();
}

// The constructor of Sidebar adds the items with a horizontal alignment, so the layout gives them
// this width instead of stretching them across the column.
QSize SideItem::sizeHint() const { return {iconsOnly_ ? 38 : 160, 36}; }

void SideItem::drawButton(QPainter& p, const QRectF& frame) {
    // The active look wins over hovering: an active item under the pointer keeps its card and gets
    // no hover fill.
    if (active_) CardBackground::paint(p, frame, 10, false, 0, std::nullopt);
    else if (hovering()) p.fillPath(KitPaint::continuousRect(frame, 10), Theme::chipHover());
    const QColor iconColor = active_ ? Theme::pause() : hovering() ? Theme::text() : Theme::muted();
    // At 38 wide, (38 - 18) / 2 gives 10, the same inset as with labels, so the symbol keeps its
    // place in the item when the mode changes.
    const double x = iconsOnly_ ? (frame.width() - 18) / 2 : 10;
    Symbols::draw(p, QRectF(x, 0, 18, frame.height()), icon_, 14, iconColor);
    if (iconsOnly_) return;
    p.setFont(KitFont::font(13, active_ ? QFont::DemiBold : QFont::Medium));
    p.setPen(active_ || hovering() ? Theme::text() : Theme::muted());
    // The text starts 10 after the 18 wide symbol and stops 10 before the right edge: at 160 wide
    // it runs from 38 to 150.
    p.drawText(QRectF(x + 28, 0, frame.width() - x - 38, frame.height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
}

// ---------------------------------------------------------------------------------------

namespace {

// A plain area that runs an action when clicked.
class ClickBox : public FillBox {
public:
    ClickBox(double radius, std::function<QColor()> fill, std::function<void()> action)
        : FillBox(radius, std::move(fill)), action_(std::move(action)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Qt sends the release to the widget that took the press, even when the pointer has left
        // it. Testing the position lets the user cancel a click by moving off the box before
        // letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) action_();
    }

private:
    std::function<void()> action_;
};

}  // namespace

Sidebar::Sidebar(AppModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    // These margins must match the panel rectangle in paintEvent(): the background is drawn by
    // this widget, not by the inner one that holds the items.
    auto* outer = hbox(this, 0, {12, 18, 0, 18});
    auto* panel = new QWidget;
    outer->addWidget(panel);
    auto* col = vbox(panel, 4, {10, 14, 10, 14});
    column_ = col;
    // The callbacks below hold this guarded pointer, which turns null when the model is destroyed,
    // so a late click does nothing.
    QPointer<AppModel> m(model);

    auto* header = new QWidget;
    // Both header forms share one fixed height, so the items below stay where they are when the
    // mode changes.
    header->setFixedHeight(30);
    auto* hl = hbox(header, 0);
    openHeader_ = new QWidget;
    auto* oh = hbox(openHeader_, 8);
    iconsToggle_ = new IconButton(QStringLiteral("sidebar.left"),
                                  DesktopWords::adapt(QStringLiteral("Icons only (⌃⌘S)")), 28, 13, false,
                                  false, std::nullopt, [m] {
                                      if (m) m->setSidebar(SidebarMode::icons);
                                  });
    oh->addWidget(iconsToggle_);
    oh->addWidget(new BrandMarkLaunch(20));
    auto* name = new KitLabel(Brand::name(), Brand::wordmark(13), Theme::text);
    name->setToolTip(Brand::slogan());
    oh->addWidget(name);
    oh->addStretch(1);
    hl->addWidget(openHeader_);
    labelsToggle_ = new IconButton(QStringLiteral("sidebar.left"),
                                   DesktopWords::adapt(QStringLiteral("Show labels (⌃⌘S)")), 28, 13, false,
                                   false, std::nullopt, [m] {
                                       if (m) m->setSidebar(SidebarMode::open);
                                   });
    hl->addWidget(labelsToggle_, 0, Qt::AlignHCenter);
    col->addWidget(header);
    col->addSpacing(10);

    for (AppSection s : mainSections()) {
        auto* item = new SideItem(icon(s), rawValue(s), [this, s] { choose(s); });
        items_.emplace_back(s, item);
        // The tracker falls through to nullopt, as none of the spots here is meant for it.
        markTourSpot(item, s == AppSection::calendar ? std::optional(TourSpot::sideCalendar)
                           : s == AppSection::stats  ? std::optional(TourSpot::sideStats)
                           : s == AppSection::clients ? std::optional(TourSpot::sideClients)
                                                      : std::nullopt);
        col->addWidget(item, 0, Qt::AlignHCenter);
    }
    col->addStretch(1);
    col->addSpacing(10);
    newProject_ = new SideItem(QStringLiteral("plus"), QStringLiteral("New project"), [m] {
        if (!m) return;
        // An empty std::function throws when called, so the callback is tested as well as the
        // controller.
        if (auto c = m->controller(); c && c->showNewProject) c->showNewProject();
    });
    markTourSpot(newProject_, TourSpot::newProject);
    col->addWidget(newProject_, 0, Qt::AlignHCenter);

    auto back = [m] {
        if (m) m->setSection(AppSection::tracker);
    };
    openLive_ = new ClickBox(12, Theme::well, back);
    openLive_->setToolTip(QStringLiteral("Back to the tracker"));
    auto* ol = vbox(openLive_, 3, {10, 10, 10, 10});
    auto* stateRow = new QWidget;
    auto* sr = hbox(stateRow, 6);
    openDot_ = new PulseDot(Theme::off(), false, 6);
    sr->addWidget(openDot_);
    openState_ = label({}, 10, QFont::DemiBold, Theme::off);
    sr->addWidget(openState_, 1);
    // The dot, the texts and their row let the mouse through, so a click on them reaches the box
    // and runs its action.
    for (QWidget* w : {static_cast<QWidget*>(openDot_), static_cast<QWidget*>(openState_), stateRow})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    ol->addWidget(stateRow);
    openName_ = label({}, 11, QFont::DemiBold, Theme::text);
    openName_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ol->addWidget(openName_);
    openTimer_ = label({}, 15, QFont::Bold, Theme::text, true);
    openTimer_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ol->addWidget(openTimer_);
    col->addWidget(openLive_);
    iconLive_ = new ClickBox(0, {}, back);
    iconLive_->setFixedSize(36, 30);
    iconDot_ = new PulseDot(Theme::off(), false, 8, iconLive_);
    iconDot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The box has no layout, so the dot is centred by hand: a hint 20 wide would put it at x = 8.
    iconDot_->move((36 - iconDot_->sizeHint().width()) / 2, (30 - iconDot_->sizeHint().height()) / 2);
    col->addWidget(iconLive_, 0, Qt::AlignHCenter);
    // The room below the live box: 6 under the open box, 4 under the dot, none without a box.
    liveGap_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // The layout takes ownership of the spacer; sync() resizes it through the pointer kept here.
    col->addSpacerItem(liveGap_);

    settings_ = new SideItem(QStringLiteral("gearshape"), QStringLiteral("Settings"), [m] {
        if (m) m->setSection(AppSection::settings);
    });
    col->addWidget(settings_, 0, Qt::AlignHCenter);

    // This comes last because sync() uses the child widgets without null checks. The direct call
    // fills in the first state.
    queue_ = new SyncQueue(model, this, [this] { sync(); });
    sync();
}

// Choosing Stats drops an open project from whichever page the click comes. Clients drops its
// selection only when it is already the current page: with a client open, going to the calendar
// and back keeps that client, and a second click on Clients returns to the list. Selections are
// cleared before setSection(), so they are already gone when the section changes.
void Sidebar::choose(AppSection section) {
    if (!model_) return;
    AppModel& m = *model_;
    if (section == AppSection::stats && m.statsProjectName()) {
        m.setStatsProjectName(std::nullopt);
        m.setStatsProject(std::nullopt);
    }
    if (section == AppSection::clients && m.section() == AppSection::clients && m.clientSel()) {
        m.setClientSel(std::nullopt);
        m.setClientDetail(std::nullopt);
    }
    m.setSection(section);
}

void Sidebar::sync() {
    if (!model_) return;
    AppModel& m = *model_;
    if (m.sidebar() != SidebarMode::hidden) drawn_ = m.sidebar();
    const bool icons = drawn_ == SidebarMode::icons;
    // The items need 38 + 2 * 8 = 54 across in icons mode and 160 + 2 * 10 = 180 with labels.
    column_->setContentsMargins(icons ? 8 : 10, 14, icons ? 8 : 10, 14);
    showIf(openHeader_, !icons);
    showIf(labelsToggle_, icons);
    // Both setters return early when nothing changed, so going over all items at each sync
    // refreshes only those that differ.
    for (auto& [s, item] : items_) {
        item->setIconsOnly(icons);
        item->setActive(m.section() == s);
    }
    newProject_->setIconsOnly(icons);
    // This has to follow setIconsOnly(), which clears the tooltip on the way back to labels and
    // would otherwise wipe the longer hint.
    setTip(newProject_, icons ? QStringLiteral("New project")
                              : DesktopWords::adapt(QStringLiteral(
                                    "A job without a Resolve project yet – a shoot, a photo job (⌘N)")));
    settings_->setIconsOnly(icons);
    settings_->setActive(m.section() == AppSection::settings);

    const QColor live = m.liveColor();
    const bool counting = m.isCounting();
    const std::optional<QString>& project = m.status().project;
    // The open box needs a project to show, while the icon form keeps its dot without one and says
    // so in the tooltip.
    showIf(openLive_, !icons && project.has_value());
    showIf(iconLive_, icons);
    const int gap = icons ? 4 : project ? 6 : 0;
    // A changed spacer takes effect only after its layout is invalidated. The comparison keeps a
    // sync that merely moves the timer from forcing a new layout here.
    if (liveGap_->sizeHint().height() != gap) {
        liveGap_->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
        column_->invalidate();
    }
    // Without a project the texts keep their last values in the hidden box, which is why
    // liveBoxText() checks for hiding before it reads them.
    if (!icons && project) {
        openDot_->setColor(live);
        openDot_->setActive(counting);
        openState_->setText(capitalizedWords(m.stateLabel()));
        openState_->setFixedColor(live);
        openName_->setText(*project);
        openTimer_->setText(m.timerText());
    }
    if (icons) {
        iconDot_->setColor(live);
        iconDot_->setActive(counting);
        setTip(iconLive_, project ? *project + QStringLiteral(" · ") + m.timerText() : QStringLiteral("No project open"));
    }
}

// Returns null for a section that has no item in the column.
SideItem* Sidebar::item(AppSection section) const {
    if (section == AppSection::settings) return settings_;
    for (const auto& [s, item] : items_)
        if (s == section) return item;
    return nullptr;
}

// isHidden() asks for the widget's own state, whereas isVisible() would also be false while the
// window is not shown. With labels on, the result is the open box even when it is hidden for want
// of a project.
QWidget* Sidebar::liveBox() const { return iconLive_->isHidden() ? openLive_ : iconLive_; }

QString Sidebar::liveBoxText() const {
    if (openLive_->isHidden()) return {};
    return openState_->text() + '|' + openName_->text() + '|' + openTimer_->text();
}

std::vector<MenuEntry> Sidebar::contextMenu() {
    // The entries run later, from the menu, so they hold a guarded pointer to the model and
    // nothing of this widget.
    QPointer<AppModel> m(model_);
    return {MenuEntry::item(QStringLiteral("Show Labels"), [m] {
                if (m) m->setSidebar(SidebarMode::open);
            }),
            MenuEntry::item(QStringLiteral("Icons Only"), [m] {
                if (m) m->setSidebar(SidebarMode::icons);
            })};
}

void Sidebar::contextMenuEvent(QContextMenuEvent* event) {
    popUpMenu(contextMenu(), event->globalPos());
    // An accepted event does not travel on to the parent widget, which could otherwise answer the
    // same click with a menu of its own.
    event->accept();
}

void Sidebar::paintEvent(QPaintEvent* event) {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // All three parts of the key are needed. 200 wide at ratio 1 and 100 wide at ratio 2 both make
    // 200 pixels, yet need different drawings, and a switch between light and dark changes the
    // colours at the same size.
    if (look_.size() != pixels || look_.devicePixelRatio() != dpr || lookDark_ != Theme::isDark()) {
        look_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // From here on the painter takes widget units, while the image holds device pixels and
        // stays sharp.
        look_.setDevicePixelRatio(dpr);
        // A new QImage has undefined contents, and the margins around the panel must stay clear to
        // let the window behind show through.
        look_.fill(Qt::transparent);
        lookDark_ = Theme::isDark();
        QPainter p(&look_);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF panel = QRectF(12, 18, width() - 12, height() - 36);
        const QPainterPath path = KitPaint::continuousRect(panel, 18);
        // The shadow goes first so that the panel covers its inner part; whatever reaches past the
        // widget is cut off at the image's edge.
        Shadow::paint(p, panel, 18, 14, QPointF(0, 10), Theme::shadow());
        QLinearGradient fill(panel.topLeft(), panel.bottomLeft());
        fill.setColorAt(0, Theme::sideTop());
        fill.setColorAt(1, Theme::sideBottom());
        p.fillPath(path, fill);
        QLinearGradient hi(panel.topLeft(), panel.bottomLeft());
        hi.setColorAt(0, Theme::highlight());
        // The highlight fades out halfway down: on a panel 600 tall it is gone at 300. The border
        // is stroked after it and lies on top.
        hi.setColorAt(0.5, Qt::transparent);
        KitPaint::strokeInside(p, panel, 18, hi, 1);
        KitPaint::strokeInside(p, panel, 18, Theme::border(), 1);
    }
    QPainter p(this);
    // Only the part asked for is copied, so a repaint around the live dot does not redraw the
    // whole panel.
    p.setClipRegion(event->region());
    p.drawImage(0, 0, look_);
}
