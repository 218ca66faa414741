#pragma once

// The Clients page: every client as a card for the chosen scope, the "New client" button and
// each card's menu (edit, retainer, delete through the controller); while a client is picked,
// that client's page in place of the list. It shows what the model's client figures hold.

#include "model/menu_entry.h"
#include "model/stats_types.h"

#include <QWidget>

#include <map>
#include <vector>

class AppModel;
class ClientDetailView;
class Eyebrow;
class KitLabel;
class QVBoxLayout;
class ClientRowCard;

class ClientsPage : public QWidget {
    Q_OBJECT
public:
    explicit ClientsPage(AppModel* model, QWidget* parent = nullptr);

    void sync();
    // The page's title texts.
    static QString eyebrowText(ClientScope scope);
    static QString titleText(const std::vector<ClientStat>& rows);
    // The context menu of a card (none for the projects without a client).
    std::vector<MenuEntry> cardMenu(const ClientStat& row) const;
    void open(qint64 id);

    Eyebrow* eyebrow() const { return eyebrow_; }
    KitLabel* title() const { return title_; }
    KitLabel* emptyText() const { return empty_; }
    QWidget* newClientButton() const { return newClient_; }
    // The cards in list order.
    std::vector<ClientRowCard*> cards() const;
    ClientDetailView* detail() const { return detail_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppModel* model_;
    QWidget* list_ = nullptr;
    Eyebrow* eyebrow_ = nullptr;
    KitLabel* title_ = nullptr;
    QWidget* newClient_ = nullptr;
    QWidget* scope_ = nullptr;
    QVBoxLayout* cardColumn_ = nullptr;
    KitLabel* empty_ = nullptr;
    std::map<qint64, ClientRowCard*> cards_;
    std::vector<qint64> order_;
    ClientDetailView* detail_ = nullptr;
    QVBoxLayout* root_ = nullptr;
};

// One client's card: badge, name with its retainer tag; a click opens the client.
class ClientRowCard : public QWidget {
    Q_OBJECT
public:
    ClientRowCard(const ClientStat& row, QWidget* parent = nullptr);
    void setRow(const ClientStat& row, bool retainer, const QString& retainerText);
    const ClientStat& row() const { return row_; }
    bool hovering() const { return hovering_; }
    QString retainerTag() const;

signals:
    void opened(qint64 id);
    void menuRequested(qint64 id);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    ClientStat row_;
    bool hovering_ = false;
    QWidget* badge_ = nullptr;
    KitLabel* name_ = nullptr;
    QWidget* tag_ = nullptr;
};

// One client's page: the back link and the head card with the client's badge, name and
// "Edit client", and the projects card.
class ClientDetailView : public QWidget {
    Q_OBJECT
public:
    ClientDetailView(AppModel* model, const ClientDetailData& d, QWidget* parent = nullptr);
    void setData(const ClientDetailData& d);
    const ClientDetailData& data() const { return d_; }
    QWidget* backLink() const { return back_; }
    QWidget* editButton() const { return edit_; }
    KitLabel* nameLabel() const { return name_; }
    void goBack();

private:
    AppModel* model_;
    ClientDetailData d_;
    QWidget* back_ = nullptr;
    QWidget* edit_ = nullptr;
    KitLabel* name_ = nullptr;
    QWidget* badge_ = nullptr;
};
