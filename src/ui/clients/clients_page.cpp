/*
 * Shows either the list of clients or the page of one client, chosen in sync from what the model
 * holds. Picking a scope or a client writes it to the model and asks for fresh figures; the
 * widgets follow when a queued sync reads the model again. Cards and project blocks are matched by
 * client id or project name and kept across refreshes, so hover and open details survive new
 * figures. An open project's extras are cached beside a copy of the inputs they came from and
 * computed again when those differ. When one page replaces another, a picture of the old one fades
 * out on top, so it has to be taken before the model changes.
 */
#include "ui/clients/clients_page.h"

#include "foundation/client_logos.h"
#include "foundation/durations.h"
#include "foundation/logo_store.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "model/app_section.h"
#include "model/billing_step.h"
#include "store/store.h"
#include "ui/clients/client_project_details.h"
#include "ui/clients/symbol_label.h"
#include "ui/clients/usage_bar.h"
#include "ui/kit/animations.h"
#include "ui/kit/app_segmented.h"
#include "ui/kit/card_background.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/hover_card.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/kit/page_scroll.h"
#include "ui/kit/pill_button.h"
#include "ui/kit/soft_reveal.h"
#include "ui/kit/tag.h"
#include "ui/sheets/sheet_parts.h"
#include "ui/stats/bar_chart.h"
#include "ui/kit/view_sync.h"
#include "ui/project/project_parts.h"
#include "ui/stats/project_stat_row.h"
#include "ui/stats/insights_view.h"
#include "ui/stats/stats_parts.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <algorithm>

namespace {

QString scopeLabel(ClientScope scope) {
    switch (scope) {
        case ClientScope::month:
            return QStringLiteral("This month");
        case ClientScope::year:
            return QStringLiteral("This year");
        case ClientScope::all:
            return QStringLiteral("All time");
    }
    return {};
}

// The position in allCases is also the segment's position, because the constructor makes the
// segments in that order. A scope not in the list would give one past the last index.
int scopeIndex(ClientScope scope) {
    const auto& all = ClientScopes::allCases;
    return int(std::find(all.begin(), all.end(), scope) - all.begin());
}

// A white-square badge of a client, repainted whenever a logo is saved.
class Badge : public QWidget {
  public:
    Badge(QString name, qint64 id, double size, double radius)
        : name_(std::move(name)), id_(id), radius_(radius) {
        setFixedSize(int(size), int(size));
        // With the badge as the receiver the connection ends when the badge is destroyed.
        // qOverload picks the update() without arguments.
        connect(&LogoStore::shared(), &LogoStore::changed, this, qOverload<>(&QWidget::update));
    }
    void set(const QString& name, qint64 id) {
        // Called for each refreshed row, so an unchanged client costs no repaint.
        if (name == name_ && id == id_) return;
        name_ = name;
        id_ = id;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The id -1 marks the row that is not a client: titleText does not count it and cardMenu
        // gives it no menu. The badge is therefore drawn without an id.
        ClientLogos::drawBadge(p, QRectF(rect()), name_,
                               id_ == -1 ? std::nullopt : std::optional<qint64>(id_), std::nullopt, radius_);
    }

  private:
    QString name_;
    qint64 id_;
    double radius_;
};

// The page heading: the eyebrow over the title.
QWidget* heading(Eyebrow*& eyebrow, KitLabel*& title, const QString& eyebrowText, const QString& titleText) {
    // Hands the two labels back through the reference arguments so the caller can change their
    // texts later. The box has no parent until the caller puts it in a layout.
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    eyebrow = new Eyebrow(eyebrowText);
    title = new KitLabel(titleText, KitFont::font(22, QFont::Bold), Theme::text);
    title->setMinimumScale(0.7);  // as the stats page's heading
    col->addWidget(eyebrow);
    col->addWidget(title);
    return box;
}

// The look a view had, laid over where it was and fading out while what replaced it shows
// beneath; clicks pass through to the new view.
class FadeGhost : public QWidget {
  public:
    FadeGhost(const QPixmap& look, QWidget* host) : QWidget(host), look_(look) {
        // sync looks the fading pictures up by this name to keep them on top, so both places need
        // the same text.
        setObjectName(QStringLiteral("fadeGhost"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setOpacity(double o) {
        opacity_ = o;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(opacity_);
        // Drawn into the widget's rectangle rather than at a point, so a picture grabbed at a
        // higher pixel density still covers exactly the old view.
        p.drawPixmap(rect(), look_);
    }

  private:
    QPixmap look_;
    double opacity_ = 1;
};

}  // namespace

// Call this before the change it should cover, because the picture is taken at once. It does
// nothing with animations off or for a view that is null or not visible. The picture then lives by
// itself and is deleted after 200 ms, so the caller keeps nothing.
void ClientsMotion::fadeOver(QWidget* view, QWidget* host) {
    if (!Animations::enabled() || !view || !view->isVisible()) return;
    // Without a host the picture lies on the view itself. A host has to be an ancestor of the
    // view, as mapTo requires, and is needed when the view is about to be hidden or deleted, which
    // would take the picture along.
    if (!host) host = view;
    auto* ghost = new FadeGhost(view->grab(), host);
    ghost->setGeometry(QRect(view == host ? QPoint(0, 0) : view->mapTo(host, QPoint(0, 0)), view->size()));
    ghost->show();
    ghost->raise();
    // A child of the picture, so the animation goes away with it, even if the host is destroyed
    // halfway.
    auto* fade = new QVariantAnimation(ghost);
    fade->setDuration(200);
    fade->setEasingCurve(KitEasing::easeInOut());
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QVariantAnimation::valueChanged, ghost,
                     [ghost](const QVariant& v) { ghost->setOpacity(v.toDouble()); });
    QObject::connect(fade, &QVariantAnimation::finished, ghost, &QObject::deleteLater);
    fade->start();
}

// ---- ClientsPage

ClientsPage::ClientsPage(AppModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);
    list_ = new QWidget;
    auto* col = new QVBoxLayout(list_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(heading(eyebrow_, title_, QString(), QString()), 0, Qt::AlignTop);
    titleRow->addStretch(1);
    QPointer<AppModel> m(model);
    newClient_ =
        new PillButton(QStringLiteral("plus"), QStringLiteral("New client"), QString(), 120, 36, [m] {
            if (!m) return;
            // The editor is reached through a callback on the controller that may not be set, so
            // it is tested before the call. No id means a new client.
            if (auto c = m->controller(); c && c->showClientEditor) c->showClientEditor(std::nullopt);
        });
    titleRow->addWidget(newClient_, 0, Qt::AlignTop);
    col->addLayout(titleRow);

    QStringList scopes;
    for (ClientScope s : ClientScopes::allCases) scopes << scopeLabel(s);
    // The segments, the selected index and the index handed to the callback all follow allCases,
    // so a click maps straight back to its scope.
    scope_ = new SegmentedWell(scopes, scopeIndex(model->clientScope()), [m](int i) {
        if (!m) return;
        // Stored before the refresh, so that the refresh works with the new scope.
        m->setClientScope(ClientScopes::allCases[size_t(i)]);
        m->refreshInsights(true);
    });
    auto* scopeRow = new QHBoxLayout;
    scopeRow->addWidget(scope_);
    scopeRow->addStretch(1);
    col->addLayout(scopeRow);

    auto* content = new QWidget;
    cardColumn_ = new QVBoxLayout(content);
    cardColumn_->setContentsMargins(4, 4, 4, 14);
    cardColumn_->setSpacing(8);
    empty_ = new KitLabel(QStringLiteral("No clients yet. Add one, then pick it in a project's details."),
                          KitFont::font(12), Theme::dim);
    empty_->setContentsMargins(0, 20, 0, 0);
    // The empty sentence stays at index 0 and the stretch stays last; sync relies on this when it
    // inserts cards from index 1.
    cardColumn_->addWidget(empty_);
    cardColumn_->addStretch(1);
    auto* scroll = new PageScroll(content);
    // The negative side margins cancel the 4 px margins of the content, so the cards line up with
    // the heading above.
    scroll->setContentsMargins(-4, 0, -4, 0);
    col->addWidget(scroll, 1);
    root_->addWidget(list_);

    // One sync per turn of the event loop, and none while the window is hidden.
    new SyncQueue(model, this, [this] { sync(); });
    new InsightsView(model, this);
    // Runs after every widget exists, because sync touches the labels, the scope switch and the
    // card column.
    sync();
}

QString ClientsPage::eyebrowText(ClientScope scope) {
    return QStringLiteral("Clients \u00B7 ") + scopeLabel(scope).toLower();
}

// The row with id -1 is not counted as a client, but its money is part of the total. Clients with
// 300 and 200 and that row with 50 give "2 clients" and a total of 550. A total of zero or less is
// left out.
QString ClientsPage::titleText(const std::vector<ClientStat>& rows) {
    const auto count =
        std::count_if(rows.begin(), rows.end(), [](const ClientStat& r) { return r.id != -1; });
    double total = 0;
    for (const ClientStat& r : rows) total += r.money;
    return QString::number(count) + (count == 1 ? QStringLiteral(" client") : QStringLiteral(" clients")) +
           (total > 0 ? QStringLiteral(" \u00B7 ") + money(total) : QString());
}

// Gives an empty menu for the row that is not a client. The actions keep the id and not the row,
// which a refresh may replace while the menu is open.
std::vector<MenuEntry> ClientsPage::cardMenu(const ClientStat& row) const {
    if (row.id == -1) return {};
    QPointer<AppModel> m(model_);
    const qint64 id = row.id;
    auto edit = [m, id] {
        if (!m) return;
        if (auto c = m->controller(); c && c->showClientEditor) c->showClientEditor(id);
    };
    // Changes only the wording: both retainer entries and "Edit Client" open the same editor.
    const bool retainer = row.retainer.has_value();
    return {
        MenuEntry::item(QStringLiteral("Edit Client\u2026"), edit),
        MenuEntry::item(
            retainer ? QStringLiteral("Edit Retainer\u2026") : QStringLiteral("Set Up Retainer\u2026"), edit),
        MenuEntry::separator, MenuEntry::item(QStringLiteral("Delete Client\u2026"), [m, id] {
            if (!m) return;
            if (auto c = m->controller(); c && c->deleteClientInteractive) c->deleteClientInteractive(id);
        })};
}

void ClientsPage::open(qint64 id) {
    // The picture is taken first, while the list still shows. The page itself is the host, and it
    // stays when the list gives way to the client's page.
    ClientsMotion::fadeOver(this);
    model_->setClientSel(id);
    model_->refreshInsights(true);
}

std::vector<ClientRowCard*> ClientsPage::cards() const {
    std::vector<ClientRowCard*> out;
    // sync changes order_ and cards_ together, so each id in the order has a card and at() finds
    // it.
    for (qint64 id : order_) out.push_back(cards_.at(id));
    return out;
}

void ClientsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The figures of now, in the first frame.
    model_->refreshInsights(true);
    // Called directly, because the queue holds back while the window is hidden and the first frame
    // would show what was there before.
    sync();
}

void ClientsPage::sync() {
    // A fading look stays over whatever the sync puts in place.
    struct KeepGhostsOnTop {
        QWidget* page;
        // Being a destructor, this runs on each way out of sync, including the early return for a
        // client's page. The search covers direct children, since those are the pictures hosted by
        // the page itself.
        ~KeepGhostsOnTop() {
            for (QWidget* g : page->findChildren<QWidget*>(QStringLiteral("fadeGhost"), Qt::FindDirectChildrenOnly))
                g->raise();
        }
    } onTop{this};
    // Both are needed: after a client is picked, the list stays until that client's figures are
    // there.
    const bool showDetail = model_->clientSel() && model_->clientDetail();
    // Another client picked while a client's page shows (from the Stats page, say) gets a
    // page of its own.
    if (showDetail && detail_ && detail_->data().id != model_->clientDetail()->id) {
        // Hidden at once because deleteLater keeps the widget until control is back in the event
        // loop, while the new page takes its place in this same call.
        root_->removeWidget(detail_);
        detail_->hide();
        detail_->deleteLater();
        detail_ = nullptr;
    }
    if (showDetail) {
        if (!detail_) {
            detail_ = new ClientDetailView(model_, *model_->clientDetail());
            root_->addWidget(detail_);
        } else {
            // The same client keeps its view, and with it the open projects' widgets; only the
            // figures change.
            detail_->setData(*model_->clientDetail());
        }
        list_->hide();
        // The list is not brought up to date while a client's page covers it. That happens in the
        // sync that shows it again.
        return;
    }
    if (detail_) {
        root_->removeWidget(detail_);
        detail_->deleteLater();
        detail_ = nullptr;
    }
    list_->show();

    const std::vector<ClientStat>& rows = model_->clientRows();
    eyebrow_->setText(eyebrowText(model_->clientScope()));
    title_->setText(titleText(rows));
    scope_->setSelected(scopeIndex(model_->clientScope()));
    empty_->setVisible(rows.empty());

    // Each bar is measured against the client with the most money: 400 and 100 give shares of 1
    // and 0.25. The divisor is at least 1, so a list without earnings does not divide by zero.
    double largest = 0;
    for (const ClientStat& row : rows) largest = std::max(largest, row.money);
    const double divisor = largest > 1 ? largest : 1;
    // Reconcile the cards by client id, keeping those that stay.
    std::vector<qint64> order;
    for (const ClientStat& row : rows) {
        order.push_back(row.id);
        // A reference into the map: a new id gets a null entry, and the assignment below stores
        // the card in it.
        ClientRowCard*& card = cards_[row.id];
        if (!card) {
            card = new ClientRowCard(row);
            connect(card, &ClientRowCard::opened, this, [this](qint64 id) { open(id); });
            connect(card, &ClientRowCard::menuRequested, this, [this](qint64 id) {
                for (const ClientStat& r : model_->clientRows())
                    if (r.id == id) {
                        const std::vector<MenuEntry> menu = cardMenu(r);
                        if (!menu.empty()) popUpMenu(menu);
                    }
            });
        }
        // New and kept cards both pass here, since the share depends on the other rows and can
        // change while the client's own figures stay the same. The card itself skips a row it
        // already shows.
        card->setRow(row, row.money / divisor);
    }
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (std::find(order.begin(), order.end(), it->first) == order.end()) {
            // Deleted later rather than now, so that a card whose own click led here can finish
            // its event. Its layout entry goes when the widget is destroyed.
            it->second->deleteLater();
            it = cards_.erase(it);
        } else {
            ++it;
        }
    }
    // The layout is touched only when the clients or their order changed. Taking a card out does
    // not delete it, and inserting from index 1 keeps the empty sentence first and the stretch
    // last.
    if (order != order_) {
        for (qint64 id : order) cardColumn_->removeWidget(cards_[id]);
        int at = 1;
        for (qint64 id : order) cardColumn_->insertWidget(at++, cards_[id]);
        order_ = order;
    }
}

// ---- ClientRowCard

ClientRowCard::ClientRowCard(const ClientStat& row, QWidget* parent) : QWidget(parent), row_(row) {
    // The widgets are made with blank texts, and setRow at the end fills them in. The same method
    // serves later refreshes, so the rules for what shows stand in one place.
    setCursor(Qt::PointingHandCursor);
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(14, 12, 14, 12);
    line->setSpacing(12);
    badge_ = new Badge(row.name, row.id, 48, 13);
    line->addWidget(badge_);
    auto* body = new QVBoxLayout;
    body->setSpacing(7);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    auto* left = new QVBoxLayout;
    left->setSpacing(1);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    name_ = new KitLabel(row.name, KitFont::font(14, QFont::DemiBold), Theme::text);
    name_->setElide(Qt::ElideRight);
    nameLine->addWidget(name_);
    tag_ = new Tag(QString(), Theme::pause());
    tag_->hide();
    nameLine->addWidget(tag_);
    nameLine->addStretch(1);
    left->addLayout(nameLine);
    subtitle_ = new KitLabel(QString(), KitFont::font(11), Theme::dim);
    left->addWidget(subtitle_);
    top->addLayout(left, 1);
    top->addSpacing(6);
    auto* right = new QVBoxLayout;
    right->setSpacing(1);
    amount_ = new KitLabel(QString(), KitFont::font(16, QFont::Bold), Theme::dim);
    amount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(amount_, 0, Qt::AlignRight);
    month_ = new KitLabel(QString(), KitFont::font(10), Theme::dim);
    month_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(month_, 0, Qt::AlignRight);
    top->addLayout(right);
    body->addLayout(top);
    // Reads the share through a pointer to the card's own member. setRow therefore only has to
    // store the new value and ask for a repaint.
    struct ShareBar : QWidget {
        const double* share;
        explicit ShareBar(const double* s) : share(s) {
            setFixedHeight(4);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        }
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            paintFillBar(p, QRectF(rect()), *share, Theme::pause());
        }
    };
    shareBar_ = new ShareBar(&share_);
    body->addWidget(shareBar_);
    // Starts with default figures and hidden; setRow shows it once a row brings retainer usage.
    usage_ = new UsageBar(RetainerUsage{}, false);
    usage_->hide();
    body->addWidget(usage_);
    line->addLayout(body, 1);
    auto* card = new HoverCard(content, 14, false, true);
    connect(card, &HoverCard::hoveringChanged, this, [this](bool on) { hovering_ = on; });
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(card);
    setRow(row, 0);
}

// Less than a minute reads as "0h", so one project with 45 seconds gives "1 project" and "0h".
QString ClientRowCard::subtitleText(const ClientStat& row) {
    return QString::number(row.projects) +
           (row.projects == 1 ? QStringLiteral(" project") : QStringLiteral(" projects")) +
           QStringLiteral(" \u00B7 ") + (row.seconds >= 60 ? fmtHM(row.seconds) : QStringLiteral("0h"));
}

void ClientRowCard::setRow(const ClientStat& row, double share) {
    // Every rebuild hands each card its row again: a card whose row is the same repaints nothing.
    share = std::clamp(share, 0.0, 1.0);
    // shown_ lets the constructor's call through: row_ already equals the row by then, and the
    // comparison alone could return with all texts still blank.
    if (shown_ && row == row_ && share == share_) return;
    shown_ = true;
    row_ = row;
    share_ = share;
    // The member has a more general type because Badge exists just in this file. The cast holds as
    // long as the constructor puts a Badge there.
    static_cast<Badge*>(badge_)->set(row.name, row.id);
    name_->setText(row.name);
    static_cast<Tag*>(tag_)->setText(row.retainer ? QStringLiteral("RETAINER ") + money(row.retainer->fee) +
                                                        QStringLiteral("/mo")
                                                  : QString());
    tag_->setVisible(row.retainer.has_value());
    subtitle_->setText(subtitleText(row));
    // An amount of zero or less is written as zero in the dim colour.
    const bool earned = row.money > 0;
    amount_->setText(money(earned ? row.money : 0));
    amount_->setColor(earned ? Theme::positive : Theme::dim);
    month_->setText(money(row.monthMoney) + QStringLiteral(" this month"));
    // The usage bar and the share bar take turns: a row with usage shows the first, any other row
    // the second. The tag follows the retainer instead, so it can show without a usage bar.
    if (row.usage) usage_->setUsage(*row.usage);
    usage_->setVisible(row.usage.has_value());
    shareBar_->setVisible(!row.usage);
    shareBar_->update();
}

bool ClientRowCard::showsShareBar() const {
    // Asks whether the bar was hidden on purpose. isVisible would also be false whenever the page
    // is not on screen.
    return !shareBar_->isHidden();
}

QString ClientRowCard::retainerTag() const {
    return !tag_->isHidden() ? static_cast<Tag*>(tag_)->text() : QString();
}

void ClientRowCard::mouseReleaseEvent(QMouseEvent* e) {
    // Opens on release inside the card, so moving the pointer off before letting go cancels the
    // click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit opened(row_.id);
}

void ClientRowCard::contextMenuEvent(QContextMenuEvent* e) {
    // cardMenu has no entries for this row, so no request is sent.
    if (row_.id == -1) return;
    e->accept();
    emit menuRequested(row_.id);
}

// ---- ClientDetailView

namespace {

KitLabel* text(const QString& t, double size, QFont::Weight weight, std::function<QColor()> color) {
    return new KitLabel(t, KitFont::font(size, weight), std::move(color));
}

}  // namespace

// Builds the whole page once with blank figures. Every later refresh goes through setData, which
// changes texts and visibility but keeps these widgets.
ClientDetailView::ClientDetailView(AppModel* model, const ClientDetailData& d, QWidget* parent)
    : QWidget(parent), model_(model), d_(d) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);

    auto* back = new PaintArea;
    back->setCursor(Qt::PointingHandCursor);
    back->onClick = [this] { goBack(); };
    auto* backLine = new QHBoxLayout(back);
    backLine->setContentsMargins(0, 0, 0, 0);
    backLine->setSpacing(4);
    backLine->addWidget(new SymbolLabel(QStringLiteral("chevron.left"), 11, Theme::muted));
    backLine->addWidget(text(QStringLiteral("Clients"), 12, QFont::Normal, Theme::muted));
    back_ = back;
    auto* backRow = new QHBoxLayout;
    backRow->addWidget(back_);
    backRow->addStretch(1);
    col->addLayout(backRow);

    auto* content = new QWidget;
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(4, 4, 4, 14);
    cards->setSpacing(12);

    // The head card.
    auto* headCard = new CardBackground(18, true, false, std::nullopt);
    auto* hc = new QVBoxLayout(headCard);
    hc->setContentsMargins(18, 18, 18, 18);
    hc->setSpacing(14);
    auto* headLine = new QHBoxLayout;
    headLine->setSpacing(12);
    badge_ = new Badge(d.name, d.id, 44, 12);
    headLine->addWidget(badge_);
    // Not kept, because the text above the name is the same for each client; only name_ changes
    // later.
    Eyebrow* eyebrow = nullptr;
    headLine->addWidget(heading(eyebrow, name_, QStringLiteral("Client"), d.name));
    headLine->addStretch(1);
    QPointer<AppModel> m(model);
    // Reads the id from d_ on the click, so it follows the data now shown. The button belongs to
    // this view, so the captured view is there whenever it can be clicked.
    edit_ = new PillButton(QStringLiteral("pencil"), QStringLiteral("Edit client"),
                           QStringLiteral("Name, default rate and retainer"), 120, 36, [this, m] {
                               if (!m) return;
                               if (auto c = m->controller(); c && c->showClientEditor)
                                   c->showClientEditor(d_.id);
                           });
    headLine->addWidget(edit_);
    hc->addLayout(headLine);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    auto* monthCol = new QVBoxLayout;
    monthCol->setSpacing(3);
    monthCol->addWidget(new Eyebrow(QStringLiteral("This month")));
    monthMoney_ = text(QString(), 22, QFont::Bold, Theme::positive);
    monthCol->addWidget(monthMoney_);
    auto* monthLine = new QHBoxLayout;
    monthLine->setSpacing(4);
    monthTime_ = text(QString(), 11, QFont::Normal, Theme::dim);
    change_ = text(QString(), 11, QFont::Bold, Theme::positive);
    vsLast_ = text(QStringLiteral("vs last month"), 11, QFont::Normal, Theme::dim);
    monthLine->addWidget(monthTime_);
    monthLine->addWidget(change_);
    monthLine->addWidget(vsLast_);
    monthLine->addStretch(1);
    monthCol->addLayout(monthLine);
    monthCol->addStretch(1);
    figures->addLayout(monthCol, 1);
    struct Rule : QWidget {
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::border()); }
    };
    auto* rule = new Rule;
    rule->setFixedSize(1, 54);
    figures->addWidget(rule);
    auto* allCol = new QVBoxLayout;
    allCol->setSpacing(3);
    allCol->addWidget(new Eyebrow(QStringLiteral("All time")));
    allMoney_ = text(QString(), 22, QFont::Bold, Theme::positive);
    allCol->addWidget(allMoney_);
    allLine_ = text(QString(), 11, QFont::Normal, Theme::dim);
    allLine_->setMinimumScale(0.8);
    allLine_->setElide(Qt::ElideRight);
    allCol->addWidget(allLine_);
    allCol->addStretch(1);
    figures->addLayout(allCol, 1);
    hc->addLayout(figures);

    auto* chartCol = new QVBoxLayout;
    chartCol->setSpacing(6);
    chartCol->addWidget(new Eyebrow(QStringLiteral("Last 12 months \u00B7 earned")));
    chart_ = new BarChart({}, false, 50);
    chartCol->addWidget(chart_);
    hc->addLayout(chartCol);

    struct Well : QWidget {
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(KitPaint::continuousRect(QRectF(rect()), 10), Theme::well());
        }
    };
    retainerBox_ = new Well;
    auto* rb = new QVBoxLayout(retainerBox_);
    rb->setContentsMargins(12, 12, 12, 12);
    rb->setSpacing(6);
    auto* rl = new QHBoxLayout;
    auto* rEyebrow = new Eyebrow(QString());
    rl->addWidget(rEyebrow);
    rl->addStretch(1);
    retainerPeriod_ = text(QString(), 10, QFont::Normal, Theme::dim);
    rl->addWidget(retainerPeriod_);
    rb->addLayout(rl);
    usage_ = new UsageBar(RetainerUsage{}, true);
    rb->addWidget(usage_);
    rb->addWidget(
        text(QStringLiteral("Projects of this client don't earn per hour; the monthly fee counts instead."),
             10, QFont::Normal, Theme::dim));
    retainerEyebrow_ = rEyebrow;
    hc->addWidget(retainerBox_);
    rate_ = text(QString(), 11, QFont::Normal, Theme::dim);
    hc->addWidget(rate_);
    cards->addWidget(headCard);

    // The projects card.
    QVBoxLayout* pc = nullptr;
    // The card is returned and its inner layout comes back through pc, which the rows below are
    // added to.
    cards->addWidget(paddedCard(14, 12, 12, 2, &pc, nullptr));
    auto* ph = new QHBoxLayout;
    ph->addWidget(new Eyebrow(QStringLiteral("Projects")));
    ph->addStretch(1);
    ph->addWidget(text(QStringLiteral("all time \u00B7 hours \u00B7 earned"), 10, QFont::Normal, Theme::dim));
    pc->addLayout(ph);
    pc->addSpacing(4);
    noProjects_ = text(QStringLiteral("No time tracked for this client yet."), 12, QFont::Normal, Theme::dim);
    noProjects_->setContentsMargins(0, 8, 0, 8);
    pc->addWidget(noProjects_);
    projectColumn_ = new QVBoxLayout;
    projectColumn_->setSpacing(2);
    pc->addLayout(projectColumn_);
    cards->addStretch(1);

    auto* scroll = new PageScroll(content);
    scroll->setContentsMargins(-4, 0, -4, 0);
    col->addWidget(scroll, 1);
    // filled_ is still false here, so the call fills the labels although d_ already equals d.
    setData(d);
}

QString ClientDetailView::allTimeText(const ClientDetailData& d) {
    const auto n = qsizetype(d.projects.size());
    QString s = fmtHM(d.allSeconds) + QStringLiteral(" \u00B7 ") + QString::number(n) +
                (n == 1 ? QStringLiteral(" project") : QStringLiteral(" projects"));
    // The start date is optional and is left out when absent. It is cut to whole seconds and
    // written as month and year in the system's language.
    if (d.since)
        s += QStringLiteral(" \u00B7 since ") +
             QLocale::system().toString(QDateTime::fromSecsSinceEpoch(qint64(*d.since)),
                                        QStringLiteral("MMM yyyy"));
    return s;
}

void ClientDetailView::setData(const ClientDetailData& d) {
    // The 15-s rebuild hands the same figures again most of the time: the head card stays as
    // it is, and only what the projects' details read besides is looked at.
    if (filled_ && d == d_) {
        syncProjects();
        return;
    }
    filled_ = true;
    // Stored before syncProjects, which reads the projects and the retainer from d_ and not from
    // the argument.
    d_ = d;
    name_->setText(d.name);
    static_cast<Badge*>(badge_)->set(d.name, d.id);
    // The row with id -1 has no client behind it to edit.
    edit_->setVisible(d.id != -1);

    monthMoney_->setText(money(d.monthMoney));
    monthTime_->setText(fmtHM(d.monthSeconds));
    // When there is no change to state, the figure and the words "vs last month" are hidden
    // together.
    const auto change = changeText(d.monthMoney, d.prevMonthMoney);
    change_->setText(change ? change->text : QString());
    change_->setColor(change && change->up ? Theme::positive : Theme::negative);
    change_->setVisible(change.has_value());
    vsLast_->setVisible(change.has_value());
    allMoney_->setText(money(d.allMoney));
    allLine_->setText(allTimeText(d));
    // The second argument says whether any month earned money; a chart without bars gives false.
    chart_->setBars(
        d.chart, std::any_of(d.chart.begin(), d.chart.end(), [](const ChartBar& b) { return b.money > 0; }));

    // The box needs both the retainer and its usage. A retainer without usage is treated like none
    // here, so the default rate can show instead.
    const bool box = d.retainer && d.usage;
    retainerBox_->setVisible(box);
    if (box) {
        retainerEyebrow_->setText(QStringLiteral("Retainer \u00B7 ") + money(d.retainer->fee) +
                                  QStringLiteral(" per month"));
        retainerPeriod_->setText(d.usage->active ? d.usage->periodLabel : QStringLiteral("not running now"));
        usage_->setUsage(*d.usage);
    }
    rate_->setText(QStringLiteral("Default rate ") + money(d.rate) + QStringLiteral("/h"));
    // The rate gives way to the retainer box, and a rate of zero is not shown at all.
    rate_->setVisible(!box && d.rate > 0);
    syncProjects();
}

std::vector<ProjectStatRow*> ClientDetailView::projectRows() const {
    std::vector<ProjectStatRow*> out;
    for (const QString& name : order_) out.push_back(blocks_.at(name).statRow);
    return out;
}

bool ClientDetailView::isOpen(const QString& project) const {
    // Open in the model is not enough: the figures must also be cached here. syncBlock relies on
    // this when it reads extras_ with at(), and a project still waiting for its figures counts as
    // closed.
    return model_->clientOpen().count(project) && extras_.count(project);
}

ClientProjectDetails* ClientDetailView::details(const QString& project) const {
    const auto it = blocks_.find(project);
    // A closed project gives null even if its details widget still exists, since the block keeps
    // it for the next opening.
    if (it == blocks_.end() || !isOpen(project)) return nullptr;
    return it->second.details;
}

// Copies what the cached figures are compared against, leaving defaults where the model has no
// entry. If those figures come to depend on another source, it has to be added here too, or open
// details would keep old values.
ClientDetailView::ExtrasInputs ClientDetailView::extrasInputs(const ProjectStat& p) const {
    ExtrasInputs in;
    in.p = p;
    if (const auto it = model_->projectInfos().find(p.name); it != model_->projectInfos().end()) in.info = it->second;
    if (const auto it = model_->extras().find(p.name); it != model_->extras().end()) in.extras = it->second;
    if (const auto it = model_->manualEntries().find(p.name); it != model_->manualEntries().end())
        in.manual = it->second;
    return in;
}

// Stores the figures and their inputs together, so each project with cached extras also has a
// record to compare with.
void ClientDetailView::computeExtras(const ProjectStat& p) {
    extras_[p.name] = model_->clientProjectExtras(p.name);
    extrasFrom_[p.name] = extrasInputs(p);
}

// Closing just removes the name from the open set. Opening computes the figures, reads this
// project's lists from the store, records the inputs again and only then marks the project as
// open, so that the sync at the end finds everything ready.
void ClientDetailView::toggle(const QString& project) {
    // A copy is changed and handed back through the setter, so the model receives the new set as a
    // whole.
    std::set<QString> open = model_->clientOpen();
    if (open.count(project)) {
        // The figures stay cached; the next opening computes them afresh.
        open.erase(project);
        model_->setClientOpen(std::move(open));
        syncProjects();
        return;
    }
    // If the project is no longer in the list, p keeps just the name and default figures.
    ProjectStat p;
    p.name = project;
    for (const ProjectStat& q : d_.projects)
        if (q.name == project) p = q;
    computeExtras(p);
    if (Store* store = model_->store()) {
        // The whole map is copied and one entry replaced, so the lists of other projects stay as
        // they were.
        AppModel::RevisionStatMap revs = model_->revisionStats();
        revs[project] = store->revisionStats(project);
        model_->setRevisionStats(std::move(revs));
        // The hand-added entries are among the inputs that extrasInputs compares. That is why the
        // inputs are recorded again afterwards; otherwise syncProjects could see a difference and
        // compute the figures a second time.
        AppModel::ManualEntryMap manual = model_->manualEntries();
        manual[project] = store->manualEntries(project);
        model_->setManualEntries(std::move(manual));
    }
    // What the figures were computed from, now that the lists are read.
    extrasFrom_[project] = extrasInputs(p);
    open.insert(project);
    model_->setClientOpen(std::move(open));
    syncProjects();
}

// Makes only the empty container. syncBlock adds the row on its first pass and the details when
// the project is first opened.
ClientDetailView::ProjectBlock ClientDetailView::makeBlock(const QString&) {
    ProjectBlock b;
    b.row = new QWidget;
    auto* col = new QVBoxLayout(b.row);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    return b;
}

void ClientDetailView::syncBlock(ProjectBlock& b, const QString& rank, const ProjectStat& p, double longest) {
    auto* col = static_cast<QVBoxLayout*>(b.row->layout());
    const QString name = p.name;
    // Compared with what the row last showed. longest belongs here because it sets the scale of
    // every bar: a new longest project changes rows whose own figures stayed the same.
    if (!b.statRow || b.rank != rank || !(b.p == p) || b.longest != longest) {
        std::optional<QString> subtitle;
        // The first match wins: a live project reads "in progress" even when it also has a step or
        // a completion date. With none of the three there is no subtitle.
        if (p.isLive)
            subtitle = QStringLiteral("in progress");
        else if (p.step && p.stepAt)  // the step the project's card shows, with its date
            subtitle = label(*p.step).toLower() + QLatin1Char(' ') + completedDate(*p.stepAt);
        else if (p.completedAt)
            subtitle = QStringLiteral("completed ") + completedDate(*p.completedAt);
        if (b.statRow) {
            // The same row shows the new figures: its hover and a press on it stay.
            b.statRow->setValues(rank, p, longest, subtitle);
        } else {
            // The row's click refers to the view through a guarded pointer and to the project by
            // name, since ranks and figures change between refreshes.
            QPointer<ClientDetailView> self(this);
            auto* row = new ProjectStatRow(rank, p, longest, subtitle, [self, name] {
                if (self) self->toggle(name);
            });
            // Makes Qt emit the signal connected below. The menu is built at that moment, so its
            // first entry says "Close" or "Show Details" as the project stands then.
            row->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(row, &QWidget::customContextMenuRequested, this,
                    [this, name] { popUpMenu(projectMenu(name)); });
            // Inserted at the top, so the details open beneath the row.
            col->insertWidget(0, row);
            b.statRow = row;
        }
        b.rank = rank;
        b.p = p;
        b.longest = longest;
    }
    const bool open = isOpen(name);
    const QString tip = open ? QStringLiteral("Close") : QStringLiteral("Show time per task, earnings, revisions and cost");
    if (b.statRow->toolTip() != tip) b.statRow->setToolTip(tip);
    if (open) {
        const ClientProjectExtras& x = extras_.at(name);
        // The details are made on the first opening and kept after closing, so later openings
        // reuse the widget and only hand it new figures.
        if (!b.details) {
            b.details = new ClientProjectDetails(model_, p, x, d_.retainer.has_value());
            auto* inset = new QWidget;
            auto* il = new QVBoxLayout(inset);
            il->setContentsMargins(26, 2, 4, 8);
            il->addWidget(b.details);
            b.reveal = new SoftReveal(inset, false);
            col->addWidget(b.reveal);
        } else {
            b.details->setData(p, x, d_.retainer.has_value());
        }
        b.reveal->setShown(true, 220);
    } else if (b.reveal) {
        // Tested before the reveal is told to close, so the hover action is dropped once, on
        // closing, and not at each refresh of a closed project. The rows going out of sight would
        // not report a leave.
        if (b.reveal->shown()) b.details->dropHoverDelete();
        b.reveal->setShown(false, 180);
    }
}

void ClientDetailView::syncProjects() {
    noProjects_->setVisible(d_.projects.empty());
    double longest = 1;
    if (!d_.projects.empty()) {
        longest = 0;
        for (const ProjectStat& p : d_.projects) longest = std::max(longest, p.seconds);
    }
    std::vector<QString> order;
    for (const ProjectStat& p : d_.projects) order.push_back(p.name);
    // Afterwards each listed project has a block and dropped ones are gone, which projectRows and
    // the at() below depend on.
    SheetParts::reconcile<QString, ProjectBlock>(blocks_, projectColumn_, order,
                                                 [this](const QString& name) { return makeBlock(name); });
    order_ = order;
    int rank = 0;
    for (const ProjectStat& p : d_.projects) {
        // A project left open on an earlier visit gets its figures when it shows again;
        // an open one gets new figures once what they were computed from changed.
        if (model_->clientOpen().count(p.name)) {
            // The order of the tests matters: the last one reads through the iterator, so a
            // missing record has to be caught before it.
            const auto from = extrasFrom_.find(p.name);
            if (!extras_.count(p.name) || from == extrasFrom_.end() || !(from->second == extrasInputs(p)))
                computeExtras(p);
        }
        // Comes after the figures are computed, because syncBlock treats an open project without
        // cached figures as closed. Ranks start at 1 and follow the order of the list.
        syncBlock(blocks_.at(p.name), QString::number(++rank), p, longest);
    }
}

std::vector<MenuEntry> ClientDetailView::projectMenu(const QString& project) const {
    QPointer<AppModel> m(model_);
    // The menu is built in a const method, but its action changes the view, hence the cast. The
    // guarded pointer covers a view that is deleted while the menu is open.
    QPointer<ClientDetailView> self(const_cast<ClientDetailView*>(this));
    return {MenuEntry::item(isOpen(project) ? QStringLiteral("Close") : QStringLiteral("Show Details"),
                            [self, project] {
                                if (self) self->toggle(project);
                            }),
            MenuEntry::item(QStringLiteral("Show in Tracker"),
                            [m, self, project] {
                                if (!m) return;
                                // The whole page fades out over the tracker page coming in.
                                if (self) {
                                    // The clients page is about to be replaced, so the picture is
                                    // hosted by that page's own parent, which stays visible.
                                    // Without a parent, fadeOver falls back to the page itself.
                                    QWidget* page = self->parentWidget() ? self->parentWidget() : self.data();
                                    ClientsMotion::fadeOver(page, page->parentWidget());
                                }
                                m->openProjectCard(project);
                            }),
            MenuEntry::separator,
            MenuEntry::item(QStringLiteral("Project Details (Client, Phases, Rates)\u2026"), [m, project] {
                if (m) m->editBudget(project);
            })};
}

void ClientDetailView::goBack() {
    // Hosted by the parent, because the next sync deletes this view and a picture inside it would
    // vanish with it.
    ClientsMotion::fadeOver(parentWidget() ? parentWidget() : this);
    // Both are cleared: sync shows a client's page while both are set, so figures left behind
    // would appear for a moment under the next client picked.
    model_->setClientSel(std::nullopt);
    model_->setClientDetail(std::nullopt);
}
