#include "ui/main/tracker_page.h"

#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/brand_mark.h"
#include "ui/kit/page_ahead.h"
#include "ui/kit/page_scroll.h"
#include "ui/kit/well_background.h"
#include "ui/main/admin_list.h"
#include "ui/main/live_card.h"
#include "ui/main/main_widgets.h"
#include "ui/main/period_tabs.h"
#include "ui/main/project_card.h"
#include "ui/main/slide_fade.h"
#include "ui/main/summary_card.h"
#include "ui/kit/view_sync.h"

#include <QApplication>
#include <QHash>
#include <QLayoutItem>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

QString emptyListText(const QString& search, Period period, bool resolveHasProject) {
    if (!search.isEmpty()) return QStringLiteral("No projects match your search.");
    if (period == Period::session)
        return resolveHasProject ? QStringLiteral("Session just started.")
                                 : QStringLiteral("No projects opened since DaVinci Resolve started.\nOpen one to start a session.");
    return QStringLiteral("Nothing tracked yet for this period.\nOpen a project in Resolve and get to work.");
}

namespace {

class SearchWell : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        WellBackground::paint(p, QRectF(rect()), 10);
    }
};

}  // namespace

TrackerPage::TrackerPage(AppModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* outer = vbox(this, 0, {-4, 0, -4, 0});
    auto* content = new QWidget;
    auto* col = vbox(content, 0, {4, 4, 4, 14});
    auto* top = new QWidget;
    top->setFixedHeight(0);
    PageScroll::tag(top, pageTopID);
    col->addWidget(top);
    auto* stack = new QWidget;
    auto* sl = vbox(stack, 14);
    live_ = new LiveCard(model);
    sl->addWidget(live_);
    tabs_ = new PeriodTabs(model);
    sl->addWidget(tabs_);
    summary_ = new SummaryCard(model);
    sl->addWidget(summary_);

    QPointer<AppModel> m(model);
    search_ = new SearchWell;
    auto* sr = hbox(search_, 6, {12, 8, 12, 8});
    sr->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 13, Theme::muted));
    searchEdit_ = new QLineEdit;
    searchEdit_->setFrame(false);
    searchEdit_->setPlaceholderText(QStringLiteral("Search projects or clients"));
    searchEdit_->setFont(KitFont::font(13));
    searchEdit_->setAttribute(Qt::WA_TranslucentBackground);
    searchEdit_->setStyleSheet(QStringLiteral("background: transparent;"));
    connect(searchEdit_, &QLineEdit::textEdited, this, [m](const QString& text) {
        if (m) m->setSearch(text);
    });
    sr->addWidget(searchEdit_, 1);
    auto* close = new QToolButton;
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close search"));
    close->setCursor(Qt::PointingHandCursor);
    auto* closeIcon = new SymbolView(QStringLiteral("xmark.circle.fill"), 13, Theme::muted, close);
    closeIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    close->setFixedSize(closeIcon->sizeHint());
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(close, &QToolButton::clicked, this, [m] {
        if (!m) return;
        m->setSearch(QString());
        m->setShowSearch(false);
    });
    sr->addWidget(close);
    sl->addWidget(search_);

    auto* listBox = new QWidget;
    auto* lc = vbox(listBox, 8);
    auto* headerBox = new QWidget;
    auto* hb = hbox(headerBox, 0, {4, 0, 4, 0});
    projectsHeader_ = new Eyebrow(QStringLiteral("Projects"));
    hb->addWidget(projectsHeader_);
    hb->addStretch(1);
    lc->addWidget(headerBox);
    empty_ = new QLabel;
    empty_->setFont(KitFont::font(13));
    empty_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    empty_->setContentsMargins(0, 30, 0, 0);
    lc->addWidget(empty_);
    auto* cardsBox = new QWidget;
    list_ = vbox(cardsBox, 8);
    // Room the box has beyond its cards (a long list that just got short, until its parents
    // are laid out again) stays empty: cards never stretch to fill it.
    list_->addStretch(1);
    lc->addWidget(cardsBox);
    sl->addWidget(listBox);
    col->addWidget(stack);
    col->addStretch(1);
    // The boxes grow and shrink with the list: what they hold is laid out from the top and
    // repaints itself where it changes, so a new height repaints only what it uncovers, not
    // the live card, the tabs and the summary above.
    for (QWidget* box : {content, stack, listBox, cardsBox}) box->setAttribute(Qt::WA_StaticContents);

    scroll_ = new PageScroll(content);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { realizeNear(); });
    outer->addWidget(launchRise(scroll_));
    queue_ = new SyncQueue(model, this, [this] { sync(); });
    sync();
}

void TrackerPage::sync() {
    if (!model_) return;
    AppModel& m = *model_;
    // A switch of period replaces most of the list. On screen the page follows a frame after
    // the click, which refreshed the model and drew the tabs and the summary: the two are not
    // one long wait for the next frame.
    if (listPeriod_ && *listPeriod_ != m.period() && isVisible()) {
        if (!periodWaits_) {
            periodWaits_ = true;
            QTimer::singleShot(periodFollowMs, this, [this] {
                periodWaits_ = false;
                listPeriod_.reset();
                sync();
            });
        }
        return;
    }
    listPeriod_ = m.period();
    realizeTarget(m.tourScroll());
    scroll_->setScrollTo(m.tourScroll());
    syncSearchField(m.showSearch() || !m.search().isEmpty());
    if (searchEdit_->text() != m.search()) searchEdit_->setText(m.search());

    const auto& rows = m.rows();
    const bool grouped = m.groupByClient() && m.period() != Period::session;
    showIf(projectsHeader_->parentWidget(), !rows.empty() && !grouped);
    showIf(empty_, rows.empty());
    if (rows.empty()) {
        const QString text = emptyListText(m.search(), m.period(), m.status().project.has_value());
        if (empty_->text() != text) empty_->setText(text);
        QPalette pal = empty_->palette();
        pal.setColor(QPalette::WindowText, Theme::dim());
        empty_->setPalette(pal);
    }

    if (syncInPlace(grouped)) {
        realizeNear();
        return;
    }

    // The wanted places, with their widgets by identity.
    std::vector<Place> places;
    places.reserve(places_.size());
    std::vector<QWidget*> joined;
    std::map<QString, ProjectCard*> cards;
    std::map<QString, ClientHeader*> headers;
    // A far project that stays far keeps its height.
    QHash<QString, int> farHeights;
    if (far_ > 0) {
        farHeights.reserve(qsizetype(far_));
        for (const Place& p : places_)
            if (!p.widget) farHeights.insert(p.key.name, p.height);
    }
    std::optional<int> held;
    std::size_t projects = 0;
    std::size_t far = 0;
    auto takeCard = [&](const ProjectRow& row) {
        const bool early = projects++ < eagerCards;
        Place place{{false, row.name}};
        if (auto it = cards_.find(row.name); it != cards_.end()) {
            ProjectCard* card = it->second;
            cards_.erase(it);
            card->setRow(row);
            cards[row.name] = card;
            place.widget = card;
        } else if (!early) {
            // Far down a long list: the card is made when it comes near the screen
            // (realizeNear); until then its place is part of a spacer.
            if (const auto h = farHeights.constFind(row.name); h != farHeights.cend()) {
                place.height = *h;
            } else {
                if (!held) held = heldHeight();
                place.height = *held;
            }
            place.row = row;
            ++far;
        } else {
            ProjectCard* card = makeCard(row);
            joined.push_back(card);
            cards[row.name] = card;
            place.widget = card;
        }
        places.push_back(std::move(place));
    };
    if (grouped) {
        for (const ClientGroup& g : m.groups()) {
            ClientHeader* header = nullptr;
            if (auto it = headers_.find(g.name); it != headers_.end()) {
                header = it->second;
                headers_.erase(it);
                header->setGroup(g);
            } else {
                header = new ClientHeader(g);
                header->setContentsMargins(0, 8, 0, 0);
                header->hide();
                joined.push_back(header);
            }
            headers[g.name] = header;
            places.push_back({{true, g.name}, header});
            for (const ProjectRow& row : g.rows) takeCard(row);
        }
    } else {
        for (const ProjectRow& row : rows) takeCard(row);
    }
    std::vector<QWidget*> left;
    for (auto& [name, card] : cards_) left.push_back(card);
    for (auto& [name, header] : headers_) left.push_back(header);
    cards_ = std::move(cards);
    headers_ = std::move(headers);
    const std::map<QWidget*, int> before = listPlaces();
    places_ = std::move(places);
    far_ = far;
    // What leaves is taken out of the layout with the rest; each stays where it is drawn until
    // it is retired.
    layOutPlaces();
    moveList(joined, left, before);
    realizeNear();
}

bool TrackerPage::syncInPlace(bool grouped) {
    // The same headers and projects in the same order (the one-second refresh, mostly): each
    // place takes its new figures where it is, without a look-up per project.
    const AppModel& m = *model_;
    std::size_t at = 0;
    const auto same = [&](bool header, const QString& name) {
        if (at >= places_.size()) return false;
        const ListKey& key = places_[at++].key;
        return key.header == header && key.name == name;
    };
    if (grouped) {
        for (const ClientGroup& g : m.groups()) {
            if (!same(true, g.name)) return false;
            for (const ProjectRow& row : g.rows)
                if (!same(false, row.name)) return false;
        }
    } else {
        for (const ProjectRow& row : m.rows())
            if (!same(false, row.name)) return false;
    }
    if (at != places_.size()) return false;
    at = 0;
    const auto update = [&](const ProjectRow& row) {
        Place& place = places_[at++];
        if (place.widget) static_cast<ProjectCard*>(place.widget)->setRow(row);
        else if (!(place.row == row)) place.row = row;
    };
    if (grouped) {
        for (const ClientGroup& g : m.groups()) {
            static_cast<ClientHeader*>(places_[at++].widget)->setGroup(g);
            for (const ProjectRow& row : g.rows) update(row);
        }
    } else {
        for (const ProjectRow& row : m.rows()) update(row);
    }
    return true;
}

void TrackerPage::layOutPlaces() {
    // A spacer is no item of its own to the box (it gets no spacing), so each far place's
    // height counts the spacing after it: the cards after a run sit where they would with a
    // card in each of its places.
    struct Item {
        QWidget* widget = nullptr;
        int height = 0;  // a spacer's
    };
    std::vector<Item> items;
    order_.clear();
    int run = 0;
    for (const Place& p : places_) {
        if (!p.widget) {
            run += p.height + list_->spacing();
            continue;
        }
        if (run > 0) items.push_back({nullptr, run});
        run = 0;
        items.push_back({p.widget});
        order_.push_back(p.widget);
    }
    if (run > 0) items.push_back({nullptr, run});

    // The layout as it stands up to the first difference is kept; the rest is laid in again
    // (the stretch stays last).
    const int laid = list_->count() - 1;
    int at = 0;
    for (; at < int(items.size()) && at < laid; ++at) {
        QLayoutItem* item = list_->itemAt(at);
        const Item& want = items[std::size_t(at)];
        if (want.widget) {
            if (item->widget() != want.widget) break;
            continue;
        }
        QSpacerItem* spacer = item->spacerItem();
        if (!spacer) break;
        if (spacer->sizeHint().height() != want.height) {
            spacer->changeSize(0, want.height, QSizePolicy::Minimum, QSizePolicy::Fixed);
            list_->invalidate();
        }
    }
    for (int i = laid - 1; i >= at; --i) delete list_->takeAt(i);
    for (; at < int(items.size()); ++at) {
        const Item& want = items[std::size_t(at)];
        if (want.widget) list_->insertWidget(at, want.widget);
        else list_->insertSpacerItem(at, new QSpacerItem(0, want.height, QSizePolicy::Minimum, QSizePolicy::Fixed));
    }
}

std::vector<ProjectCard*>::iterator TrackerPage::spareOf(const QString& project) {
    return std::find_if(spare_.begin(), spare_.end(), [&](const ProjectCard* c) { return c->row().name == project; });
}

ProjectCard* TrackerPage::makeCard(const ProjectRow& row) {
    const auto spare = spareOf(row.name);
    if (spare != spare_.end()) {
        ProjectCard* card = *spare;
        spare_.erase(spare);
        card->setRow(row);
        return card;
    }
    auto* card = new ProjectCard(model_, row, list_->parentWidget());
    card->hide();  // shown with the others that join (showJoined)
    PageScroll::tag(card, row.name);
    return card;
}

bool TrackerPage::canSpare(const ProjectCard* card) {
    const QWidget* focus = QApplication::focusWidget();
    return !card->expanded() && !(focus && card->isAncestorOf(focus));
}

void TrackerPage::keepSpare(ProjectCard* card) {
    card->hide();
    spare_.push_back(card);
    if (spare_.size() > spareCards) {
        retire(spare_.front());
        spare_.erase(spare_.begin());
    }
}

ProjectCard* TrackerPage::realize(Place& place) {
    ProjectCard* card = makeCard(place.row);
    place.widget = card;
    place.row = ProjectRow{};
    cards_[place.key.name] = card;
    --far_;
    return card;
}

int TrackerPage::heldHeight() const {
    // The height a closed card asks for: the first one's, else a typical one.
    for (QWidget* w : order_)
        if (auto* c = dynamic_cast<ProjectCard*>(w); c && !c->expanded()) {
            const int hint = c->sizeHint().height();
            if (hint > 0) return hint;
        }
    return 96;
}

void TrackerPage::walkPlaces(const std::function<bool(Place&, int, int)>& visit) {
    // A card in the layout asks through its layout item, which keeps the answer until the card
    // changes (working it out anew costs a pass over all a card holds).
    const int width = listWidth();
    const auto heightOf = [width](const QWidget* w) {
        const int asked = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
        return std::clamp(asked, w->minimumHeight(), w->maximumHeight());
    };
    int y = list_->contentsMargins().top();
    // The layout item of the next place with a widget; a run of far places has one spacer.
    int item = 0;
    bool inRun = false;
    bool laid = true;  // the layout still follows the places
    for (Place& place : places_) {
        int height = place.height;
        if (place.widget) {
            if (inRun) ++item;
            inRun = false;
            QLayoutItem* li = laid ? list_->itemAt(item++) : nullptr;
            laid = li && li->widget() == place.widget;
            if (laid && !li->isEmpty()) height = li->hasHeightForWidth() ? li->heightForWidth(width) : li->sizeHint().height();
            else height = heightOf(place.widget);
        } else {
            inRun = true;
        }
        if (!visit(place, y, height)) return;
        y += height + list_->spacing();
    }
}

void TrackerPage::realizeNear() {
    if (places_.size() <= eagerCards || !isVisible()) return;
    releaseFar(listViewport());
    // A few rounds: the cards made may be taller or shorter than the places they kept. The
    // cards on screen are made now; those within a screen of it, a few a frame.
    std::size_t ahead = 0;
    bool more = false;
    for (int round = 0; round < 4 && far_ > 0; ++round) {
        const QRect near = listViewport();
        const int screen = near.height() / 3;
        const QRect seen = near.adjusted(0, screen, 0, -screen);
        std::vector<QWidget*> made;
        walkPlaces([&](Place& place, int top, int height) {
            if (top > near.bottom()) return false;
            if (place.widget || top + height < near.top()) return true;
            const bool inSight = top <= seen.bottom() && top + height >= seen.top();
            if (!inSight && ahead >= aheadPerTurn) {
                more = true;
                return true;
            }
            if (!inSight) ++ahead;
            made.push_back(realize(place));
            return true;
        });
        if (made.empty()) break;
        layOutPlaces();
        if (made.size() <= 4) {
            for (QWidget* w : made) w->show();  // while scrolling: the hover stays where it is
        } else {
            showJoined(made);
        }
    }
    if (more && !aheadWaits_) {
        aheadWaits_ = true;
        QTimer::singleShot(periodFollowMs, this, [this] {
            aheadWaits_ = false;
            realizeNear();
        });
    }
}

void TrackerPage::releaseFar(const QRect& near) {
    // Two screens beyond the cards made near the screen, a plain card (closed, still, not
    // hovered, without the focus) goes back to a place of its height: a long scroll keeps only
    // the cards around the screen.
    const QRect keep = near.adjusted(0, -2 * near.height() / 3, 0, 2 * near.height() / 3);
    const QWidget* focus = QApplication::focusWidget();
    std::size_t projects = 0;
    std::vector<QWidget*> released;
    walkPlaces([&](Place& place, int top, int height) {
        if (place.key.header || projects++ < eagerCards || !place.widget) return true;
        if (top + height >= keep.top() && top <= keep.bottom()) return true;
        auto* card = static_cast<ProjectCard*>(place.widget);
        if (card->isHidden() || card->expanded() || card->hovering() || card->graphicsEffect() ||
            (focus && card->isAncestorOf(focus)))
            return true;
        place.row = card->row();
        place.height = height;
        place.widget = nullptr;
        cards_.erase(place.key.name);
        ++far_;
        released.push_back(card);
        return true;
    });
    if (released.empty()) return;
    layOutPlaces();
    for (QWidget* card : released) keepSpare(static_cast<ProjectCard*>(card));
}

void TrackerPage::realizeTarget(const std::optional<QString>& target) {
    // A scroll request finds its card by its tag: a far project's is made first, and laid out
    // so that its place is known at once.
    if (!target || far_ == 0 || target == scroll_->scrollTo()) return;
    const auto it = std::find_if(places_.begin(), places_.end(),
                                 [&](const Place& p) { return !p.widget && p.key.name == *target; });
    if (it == places_.end()) return;
    ProjectCard* card = realize(*it);
    layOutPlaces();
    card->show();
    list_->activate();
}

void TrackerPage::makeAllAhead() {
    if (!model_ || !isVisible()) {
        allAheadDue_ = false;  // the page hid meanwhile: again once it shows
        return;
    }
    std::vector<ProjectRow> rows = model_->allRowsAhead(eagerCards);
    // The cards' width on the All tab: a list that grows past the screen gives the scroll bar
    // its room.
    int width = listWidth();
    if (const QScrollBar* bar = scroll_->verticalScrollBar(); !bar->isVisible()) {
        const int more = int(rows.size()) - int(std::min(rows.size(), order_.size()));
        if (scroll_->widget()->height() + more * (heldHeight() + list_->spacing()) > scroll_->viewport()->height())
            width -= bar->sizeHint().width();
    }
    std::reverse(rows.begin(), rows.end());  // made from the back, the first ones first
    summary_->prepareFonts();
    makeAhead(std::move(rows), width);
}

void TrackerPage::makeAhead(std::vector<ProjectRow> rows, int width) {
    // Each card is made, laid out at the list's width and painted once into an image thrown
    // away, so that its first show draws from what is already worked out.
    if (!model_ || rows.empty() || model_->period() == Period::all) return;
    if (!isVisible()) {
        allAheadDue_ = false;
        return;
    }
    for (std::size_t i = 0; i < aheadPerTurn && !rows.empty(); rows.pop_back()) {
        if (cards_.count(rows.back().name) > 0 || spareOf(rows.back().name) != spare_.end()) continue;
        ++i;
        ProjectCard* card = makeCard(rows.back());
        const int height = card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
        layOutAhead(card, QSize(width, height));
        paintAhead(card);
        keepSpare(card);
    }
    if (!rows.empty())
        QTimer::singleShot(periodFollowMs, this,
                           [this, rows = std::move(rows), width]() mutable { makeAhead(std::move(rows), width); });
}

void TrackerPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QMetaObject::invokeMethod(this, [this] { realizeNear(); }, Qt::QueuedConnection);
    if (!allAheadDue_) {
        allAheadDue_ = true;
        QTimer::singleShot(allAheadMs, this, [this] { makeAllAhead(); });
    }
}

void TrackerPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (places_.size() > eagerCards) QMetaObject::invokeMethod(this, [this] { realizeNear(); }, Qt::QueuedConnection);
}

std::map<QWidget*, int> TrackerPage::listPlaces() const {
    std::map<QWidget*, int> out;
    if (!isVisible()) return out;
    for (QWidget* w : order_) out[w] = w->y();
    return out;
}

void TrackerPage::syncSearchField(bool shown) {
    // The field slides in from the top edge while fading, and back out (ease-in-out, 0.2 s).
    if (shown == !search_->isHidden()) return;
    if (shown) {
        search_->show();
        if (isVisible()) SlideFade::enter(search_, searchMotionMs);
    } else {
        SlideFade::hide(search_, isVisible() ? searchMotionMs : 0);
    }
}

void TrackerPage::showJoined(const std::vector<QWidget*>& joined) {
    // Each child shown on its own while the list is on screen lays the whole list out again;
    // many at once are shown while their box is hidden, and the box then lays them out once.
    QWidget* box = list_->parentWidget();
    if (joined.size() < 2 || box->isHidden() || !isVisible()) {
        for (QWidget* w : joined) w->show();
        return;
    }
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const bool focusInside = focus && box->isAncestorOf(focus);
    box->hide();
    for (QWidget* w : joined) w->show();
    box->show();
    if (focusInside && focus && focus->isVisible()) focus->setFocus(Qt::OtherFocusReason);
}

int TrackerPage::listWidth() const {
    const QMargins margins = list_->contentsMargins();
    return list_->parentWidget()->width() - margins.left() - margins.right();
}

QRect TrackerPage::listViewport() const {
    // The part of the list's box the scroll area shows, with a screen's height around it.
    QWidget* box = list_->parentWidget();
    QWidget* viewport = scroll_->viewport();
    const QRect seen(box->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    return seen.adjusted(0, -seen.height(), 0, seen.height());
}

void TrackerPage::moveList(const std::vector<QWidget*>& joined, const std::vector<QWidget*>& left,
                           const std::map<QWidget*, int>& before) {
    // While the page is on screen, arrivals and departures slide from and to the top edge
    // while fading; a page filled out of sight shows its list at once.
    const bool animate = isVisible();
    // Only a card on screen or near it plays its way out.
    const QRect seen = animate ? listViewport() : QRect();
    for (QWidget* w : left) {
        const bool plays = animate && w->geometry().intersects(seen);
        if (auto* card = dynamic_cast<ProjectCard*>(w); card && canSpare(card)) {
            if (plays) SlideFade::hide(card, listMotionMs);
            keepSpare(card);
        } else if (plays) {
            SlideFade::leave(w, listMotionMs);
        } else {
            retire(w);
        }
    }
    showJoined(joined);
    if (!animate) return;
    // Only what is on screen or near it moves: a long list's cards out of sight jump.
    list_->activate();
    const QRect near = listViewport();
    const auto inSight = [&near](const QWidget* w, int y) {
        return QRect(w->x(), y, w->width(), w->height()).intersects(near);
    };
    // Cards that stay travel from their old place to their new one; one whose old place was
    // out of sight fades in where it lands (a long way would show nothing but a blur).
    if (!before.empty()) {
        for (QWidget* w : order_) {
            const auto it = before.find(w);
            if (it == before.end() || it->second == w->y()) continue;
            if (inSight(w, it->second)) SlideFade::shift(w, it->second - w->y(), listMotionMs);
            else if (inSight(w, w->y())) SlideFade::fadeIn(w, listMotionMs);
        }
    }
    for (QWidget* w : joined)
        if (inSight(w, w->y())) SlideFade::enter(w, listMotionMs);
}

bool TrackerPage::searchShown() const { return !search_->isHidden(); }
bool TrackerPage::projectsHeaderShown() const { return !projectsHeader_->parentWidget()->isHidden(); }
QString TrackerPage::emptyText() const { return empty_->isHidden() ? QString() : empty_->text(); }

std::vector<ProjectCard*> TrackerPage::cards() const {
    std::vector<ProjectCard*> out;
    for (QWidget* w : order_)
        if (auto* c = dynamic_cast<ProjectCard*>(w)) out.push_back(c);
    return out;
}

std::vector<ClientHeader*> TrackerPage::headers() const {
    std::vector<ClientHeader*> out;
    for (QWidget* w : order_)
        if (auto* h = dynamic_cast<ClientHeader*>(w)) out.push_back(h);
    return out;
}

ProjectCard* TrackerPage::card(const QString& project) const {
    const auto it = cards_.find(project);
    return it == cards_.end() ? nullptr : it->second;
}
