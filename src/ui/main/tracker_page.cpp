#include "ui/main/tracker_page.h"

#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/brand_mark.h"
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
#include <QLayoutItem>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <unordered_set>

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

    scroll_ = new PageScroll(content);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { realizeNear(); });
    outer->addWidget(launchRise(scroll_));
    queue_ = new SyncQueue(model, this, [this] { sync(); });
    sync();
}

void TrackerPage::sync() {
    if (!model_) return;
    AppModel& m = *model_;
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

    // Wanted sequence of widgets, by identity.
    std::vector<QWidget*> wanted;
    std::vector<QWidget*> joined;
    std::map<QString, ProjectCard*> cards;
    std::map<QString, CardHolder*> holders;
    std::map<QString, ClientHeader*> headers;
    std::size_t place = 0;
    auto takeCard = [&](const ProjectRow& row) {
        const bool early = place++ < eagerCards;
        ProjectCard* card = nullptr;
        if (auto it = cards_.find(row.name); it != cards_.end()) {
            card = it->second;
            cards_.erase(it);
            card->setRow(row);
        } else if (!early) {
            // Far down a long list: a stand-in of a card's height, made into the card when it
            // comes near the screen (realizeNear).
            CardHolder* holder = nullptr;
            if (auto h = holders_.find(row.name); h != holders_.end()) {
                holder = h->second;
                holders_.erase(h);
            } else {
                holder = new CardHolder(heldHeight());
                PageScroll::tag(holder, row.name);
            }
            holder->row = row;
            holders[row.name] = holder;
            wanted.push_back(holder);
            return;
        } else {
            card = makeCard(row);
            joined.push_back(card);
        }
        cards[row.name] = card;
        wanted.push_back(card);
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
            wanted.push_back(header);
            for (const ProjectRow& row : g.rows) takeCard(row);
        }
    } else {
        for (const ProjectRow& row : rows) takeCard(row);
    }
    std::vector<QWidget*> left;
    for (auto& [name, card] : cards_) left.push_back(card);
    for (auto& [name, header] : headers_) left.push_back(header);
    for (auto& [name, holder] : holders_) left.push_back(holder);
    cards_ = std::move(cards);
    holders_ = std::move(holders);
    headers_ = std::move(headers);
    orderKeys_ = listKeys(grouped);
    const std::map<QWidget*, int> before = listPlaces();
    if (!left.empty()) {
        // All that leaves is taken out of the layout in one pass (one by one, each removal
        // would search the whole list); each stays where it is drawn until it is retired.
        const std::unordered_set<QWidget*> gone(left.begin(), left.end());
        for (int i = list_->count() - 1; i >= 0; --i) {
            QWidget* w = list_->itemAt(i)->widget();
            if (w && gone.count(w)) delete list_->takeAt(i);
        }
    }
    if (wanted != order_) {
        for (size_t i = 0; i < wanted.size(); ++i) {
            if (list_->indexOf(wanted[i]) != static_cast<int>(i)) list_->insertWidget(static_cast<int>(i), wanted[i]);
        }
        order_ = wanted;
    }
    moveList(joined, left, before);
    realizeNear();
}

std::vector<TrackerPage::ListKey> TrackerPage::listKeys(bool grouped) const {
    std::vector<ListKey> keys;
    if (grouped) {
        for (const ClientGroup& g : model_->groups()) {
            keys.push_back({true, g.name});
            for (const ProjectRow& row : g.rows) keys.push_back({false, row.name});
        }
    } else {
        keys.reserve(model_->rows().size());
        for (const ProjectRow& row : model_->rows()) keys.push_back({false, row.name});
    }
    return keys;
}

bool TrackerPage::syncInPlace(bool grouped) {
    // The same headers and projects in the same order (the one-second refresh, mostly): each
    // widget takes its new figures where it is, without a look-up per project.
    const AppModel& m = *model_;
    if (order_.size() != orderKeys_.size() || listKeys(grouped) != orderKeys_) return false;
    std::size_t at = 0;
    const auto update = [&](const ProjectRow& row) {
        QWidget* w = order_[at++];
        if (auto* holder = dynamic_cast<CardHolder*>(w)) {
            if (!(holder->row == row)) holder->row = row;
        } else if (auto* card = dynamic_cast<ProjectCard*>(w)) {
            card->setRow(row);
        }
    };
    if (grouped) {
        for (const ClientGroup& g : m.groups()) {
            if (auto* header = dynamic_cast<ClientHeader*>(order_[at++])) header->setGroup(g);
            for (const ProjectRow& row : g.rows) update(row);
        }
    } else {
        for (const ProjectRow& row : m.rows()) update(row);
    }
    return true;
}

ProjectCard* TrackerPage::makeCard(const ProjectRow& row) {
    auto* card = new ProjectCard(model_, row);
    card->hide();  // shown with the others that join (showJoined)
    PageScroll::tag(card, row.name);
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

void TrackerPage::realizeNear() {
    if (holders_.empty() || !isVisible()) return;
    // The places are worked out from the heights the cards ask for: the list's box itself is
    // laid out later, once its parents are.
    QWidget* box = list_->parentWidget();
    const QMargins margins = list_->contentsMargins();
    const int width = box->width() - margins.left() - margins.right();
    const auto heightOf = [width](const QWidget* w) {
        const int asked = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
        return std::clamp(asked, w->minimumHeight(), w->maximumHeight());
    };
    // A few rounds: the cards made may be taller or shorter than their stand-ins.
    for (int round = 0; round < 4; ++round) {
        const QRect near = listViewport();
        std::vector<QWidget*> made;
        int y = margins.top();
        for (QWidget*& w : order_) {
            if (y > near.bottom()) break;
            const int height = heightOf(w);
            auto* holder = dynamic_cast<CardHolder*>(w);
            if (holder && y + height >= near.top()) {
                ProjectCard* card = makeCard(holder->row);
                delete list_->replaceWidget(holder, card);
                std::replace(movedOrder_.begin(), movedOrder_.end(), w, static_cast<QWidget*>(card));
                holders_.erase(holder->row.name);
                cards_[holder->row.name] = card;
                holder->hide();
                holder->deleteLater();
                w = card;
                made.push_back(card);
            }
            y += height + list_->spacing();
        }
        if (made.empty()) return;
        if (made.size() <= 4) {
            for (QWidget* w : made) w->show();  // while scrolling: the hover stays where it is
        } else {
            showJoined(made);
        }
    }
}

void TrackerPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QMetaObject::invokeMethod(this, [this] { realizeNear(); }, Qt::QueuedConnection);
}

void TrackerPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!holders_.empty()) QMetaObject::invokeMethod(this, [this] { realizeNear(); }, Qt::QueuedConnection);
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
    if (!animate) movedOrder_ = order_;
    // Only a card on screen or near it plays its way out; a stand-in draws nothing.
    const QRect seen = animate ? listViewport() : QRect();
    for (QWidget* w : left) {
        if (animate && !dynamic_cast<CardHolder*>(w) && w->geometry().intersects(seen)) SlideFade::leave(w, listMotionMs);
        else retire(w);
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
    const bool changed = !joined.empty() || !left.empty() || order_ != movedOrder_;
    movedOrder_ = order_;
    if (!before.empty() && changed) {
        for (QWidget* w : order_) {
            const auto it = before.find(w);
            if (it == before.end() || it->second == w->y() || dynamic_cast<CardHolder*>(w)) continue;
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
