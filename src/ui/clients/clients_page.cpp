#include "ui/clients/clients_page.h"

#include "foundation/client_logos.h"
#include "foundation/logo_store.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/clients/symbol_label.h"
#include "ui/kit/app_segmented.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/kit/page_scroll.h"
#include "ui/kit/pill_button.h"
#include "ui/kit/tag.h"
#include "ui/sheets/sheet_parts.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

QString scopeLabel(ClientScope scope) {
    switch (scope) {
    case ClientScope::month: return QStringLiteral("This month");
    case ClientScope::year: return QStringLiteral("This year");
    case ClientScope::all: return QStringLiteral("All time");
    }
    return {};
}

// A card surface: a rounded fill with a hairline border, brighter while lifted.
void paintCard(QPainter& p, const QRectF& r, double radius, bool lifted) {
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = KitPaint::continuousRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius);
    p.fillPath(path, Theme::panel());
    p.setPen(QPen(lifted ? Theme::borderHover() : Theme::border(), 1));
    p.drawPath(path);
}

// A white-square badge of a client, repainted whenever a logo is saved.
class Badge : public QWidget {
public:
    Badge(QString name, qint64 id, double size, double radius) : name_(std::move(name)), id_(id), radius_(radius) {
        setFixedSize(int(size), int(size));
        connect(&LogoStore::shared(), &LogoStore::changed, this, qOverload<>(&QWidget::update));
    }
    void set(const QString& name, qint64 id) {
        if (name == name_ && id == id_) return;
        name_ = name;
        id_ = id;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ClientLogos::drawBadge(p, QRectF(rect()), name_, id_ == -1 ? std::nullopt : std::optional<qint64>(id_),
                               std::nullopt, radius_);
    }

private:
    QString name_;
    qint64 id_;
    double radius_;
};

// The page heading: the eyebrow over the title.
QWidget* heading(Eyebrow*& eyebrow, KitLabel*& title, const QString& eyebrowText, const QString& titleText) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    eyebrow = new Eyebrow(eyebrowText);
    title = new KitLabel(titleText, KitFont::font(22, QFont::Bold), Theme::text);
    col->addWidget(eyebrow);
    col->addWidget(title);
    return box;
}

}  // namespace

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
    newClient_ = new PillButton(QStringLiteral("plus"), QStringLiteral("New client"), QString(), 120, 36, [m] {
        if (!m) return;
        if (auto c = m->controller(); c && c->showClientEditor) c->showClientEditor(std::nullopt);
    });
    titleRow->addWidget(newClient_, 0, Qt::AlignTop);
    col->addLayout(titleRow);

    std::vector<std::pair<int, QString>> scopes;
    for (ClientScope s : ClientScopes::allCases) scopes.emplace_back(int(s), scopeLabel(s));
    scope_ = AppSegmented::make<int>(scopes, Binding<int>{[m] { return m ? int(m->clientScope()) : 0; },
                                                          [m](const int& v) {
                                                              if (!m) return;
                                                              m->setClientScope(ClientScope(v));
                                                              m->refreshInsights(true);
                                                          }});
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
    cardColumn_->addWidget(empty_);
    cardColumn_->addStretch(1);
    auto* scroll = new PageScroll(content);
    scroll->setContentsMargins(-4, 0, -4, 0);
    col->addWidget(scroll, 1);
    root_->addWidget(list_);

    SheetParts::syncOn(model, this, [this] { sync(); });
}

QString ClientsPage::eyebrowText(ClientScope scope) {
    return QStringLiteral("Clients \u00B7 ") + scopeLabel(scope).toLower();
}

QString ClientsPage::titleText(const std::vector<ClientStat>& rows) {
    const auto count = std::count_if(rows.begin(), rows.end(), [](const ClientStat& r) { return r.id != -1; });
    return QString::number(count) + (count == 1 ? QStringLiteral(" client") : QStringLiteral(" clients"));
}

std::vector<MenuEntry> ClientsPage::cardMenu(const ClientStat& row) const {
    if (row.id == -1) return {};
    QPointer<AppModel> m(model_);
    const qint64 id = row.id;
    auto edit = [m, id] {
        if (!m) return;
        if (auto c = m->controller(); c && c->showClientEditor) c->showClientEditor(id);
    };
    bool retainer = false;
    for (const Client& c : model_->clients())
        if (c.id == id) retainer = c.retainer.has_value();
    return {MenuEntry::item(QStringLiteral("Edit Client\u2026"), edit),
            MenuEntry::item(retainer ? QStringLiteral("Edit Retainer\u2026") : QStringLiteral("Set Up Retainer\u2026"),
                            edit),
            MenuEntry::separator,
            MenuEntry::item(QStringLiteral("Delete Client\u2026"), [m, id] {
                if (!m) return;
                if (auto c = m->controller(); c && c->deleteClientInteractive) c->deleteClientInteractive(id);
            })};
}

void ClientsPage::open(qint64 id) {
    model_->setClientSel(id);
    model_->refreshInsights(true);
}

std::vector<ClientRowCard*> ClientsPage::cards() const {
    std::vector<ClientRowCard*> out;
    for (qint64 id : order_) out.push_back(cards_.at(id));
    return out;
}

void ClientsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_->refreshInsights(true);
}

void ClientsPage::sync() {
    const bool showDetail = model_->clientSel() && model_->clientDetail();
    if (showDetail) {
        if (!detail_) {
            detail_ = new ClientDetailView(model_, *model_->clientDetail());
            root_->addWidget(detail_);
        } else {
            detail_->setData(*model_->clientDetail());
        }
        list_->hide();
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
    scope_->update();
    empty_->setVisible(rows.empty());

    std::map<qint64, std::optional<Retainer>> retainers;
    for (const Client& c : model_->clients()) retainers[c.id] = c.retainer;
    // Reconcile the cards by client id, keeping those that stay.
    std::vector<qint64> order;
    for (const ClientStat& row : rows) {
        order.push_back(row.id);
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
        const auto r = retainers.find(row.id);
        const bool on = r != retainers.end() && r->second;
        card->setRow(row, on, on ? QStringLiteral("RETAINER ") + money(r->second->fee) + QStringLiteral("/mo") : QString());
    }
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (std::find(order.begin(), order.end(), it->first) == order.end()) {
            it->second->deleteLater();
            it = cards_.erase(it);
        } else {
            ++it;
        }
    }
    if (order != order_) {
        for (qint64 id : order) cardColumn_->removeWidget(cards_[id]);
        int at = 1;
        for (qint64 id : order) cardColumn_->insertWidget(at++, cards_[id]);
        order_ = order;
    }
}

// ---- ClientRowCard

ClientRowCard::ClientRowCard(const ClientStat& row, QWidget* parent) : QWidget(parent), row_(row) {
    setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, 12, 14, 12);
    line->setSpacing(12);
    badge_ = new Badge(row.name, row.id, 48, 13);
    line->addWidget(badge_);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    name_ = new KitLabel(row.name, KitFont::font(14, QFont::DemiBold), Theme::text);
    name_->setElide(Qt::ElideRight);
    nameLine->addWidget(name_);
    tag_ = new Tag(QString(), Theme::pause());
    tag_->hide();
    nameLine->addWidget(tag_);
    nameLine->addStretch(1);
    line->addLayout(nameLine, 1);
}

void ClientRowCard::setRow(const ClientStat& row, bool retainer, const QString& retainerText) {
    row_ = row;
    static_cast<Badge*>(badge_)->set(row.name, row.id);
    name_->setText(row.name);
    static_cast<Tag*>(tag_)->setText(retainerText);
    tag_->setVisible(retainer);
}

QString ClientRowCard::retainerTag() const { return !tag_->isHidden() ? static_cast<Tag*>(tag_)->text() : QString(); }

void ClientRowCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCard(p, QRectF(rect()), 14, hovering_);
}

void ClientRowCard::enterEvent(QEnterEvent*) {
    if (hovering_) return;
    hovering_ = true;
    update();
}

void ClientRowCard::leaveEvent(QEvent*) {
    if (!hovering_) return;
    hovering_ = false;
    update();
}

void ClientRowCard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit opened(row_.id);
}

void ClientRowCard::contextMenuEvent(QContextMenuEvent* e) {
    if (row_.id == -1) return;
    e->accept();
    emit menuRequested(row_.id);
}

// ---- ClientDetailView

ClientDetailView::ClientDetailView(AppModel* model, const ClientDetailData& d, QWidget* parent)
    : QWidget(parent), model_(model), d_(d) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);

    auto* back = new PillButton(QStringLiteral("chevron.left"), QStringLiteral("Clients"), QString(), std::nullopt, 28,
                                [this] { goBack(); });
    back_ = back;
    auto* backRow = new QHBoxLayout;
    backRow->addWidget(back_);
    backRow->addStretch(1);
    col->addLayout(backRow);

    auto* head = new QWidget;
    head->setObjectName(QStringLiteral("clientHead"));
    auto* headLine = new QHBoxLayout(head);
    headLine->setContentsMargins(18, 18, 18, 18);
    headLine->setSpacing(12);
    badge_ = new Badge(d.name, d.id, 44, 12);
    headLine->addWidget(badge_);
    Eyebrow* eyebrow = nullptr;
    headLine->addWidget(heading(eyebrow, name_, QStringLiteral("Client"), d.name));
    headLine->addStretch(1);
    QPointer<AppModel> m(model);
    edit_ = new PillButton(QStringLiteral("pencil"), QStringLiteral("Edit client"),
                           QStringLiteral("Name, default rate and retainer"), 120, 36, [this, m] {
                               if (!m) return;
                               if (auto c = m->controller(); c && c->showClientEditor) c->showClientEditor(d_.id);
                           });
    edit_->setVisible(d.id != -1);
    headLine->addWidget(edit_);
    struct Surface : QWidget {
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            paintCard(p, QRectF(rect()), 18, false);
        }
    };
    auto* headCard = new Surface;
    auto* hc = new QVBoxLayout(headCard);
    hc->setContentsMargins(0, 0, 0, 0);
    hc->addWidget(head);
    col->addWidget(headCard);
    col->addStretch(1);
}

void ClientDetailView::setData(const ClientDetailData& d) {
    d_ = d;
    name_->setText(d.name);
    static_cast<Badge*>(badge_)->set(d.name, d.id);
    edit_->setVisible(d.id != -1);
}

void ClientDetailView::goBack() {
    model_->setClientSel(std::nullopt);
    model_->setClientDetail(std::nullopt);
}
