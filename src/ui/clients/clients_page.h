#pragma once

// The Clients page: every client as a card for the chosen scope, the "New client" button and
// each card's menu (edit, retainer, delete through the controller); while a client is picked,
// that client's page in place of the list. It shows what the model's client figures hold.

#include "model/client_project_extras.h"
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
class SegmentedWell;
class UsageBar;
class BarChart;
class ProjectStatRow;
class ClientProjectDetails;
class SoftReveal;

namespace ClientsMotion {
// The page's changes of content: the view's present look fades out over what replaces it
// (0.2 s, ease-in-out), laid over it in `host` (the view itself when none). Nothing happens
// while animations are off or the view is not on screen.
void fadeOver(QWidget* view, QWidget* host = nullptr);
}  // namespace ClientsMotion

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
    SegmentedWell* scope_ = nullptr;
    QVBoxLayout* cardColumn_ = nullptr;
    KitLabel* empty_ = nullptr;
    std::map<qint64, ClientRowCard*> cards_;
    std::vector<qint64> order_;
    ClientDetailView* detail_ = nullptr;
    QVBoxLayout* root_ = nullptr;
};

// One client's card: badge, name with its retainer tag, the projects and time, the amount in
// the scope and this month, and the retainer's use or the share of the page's largest
// amount; a click opens the client.
class ClientRowCard : public QWidget {
    Q_OBJECT
public:
    ClientRowCard(const ClientStat& row, QWidget* parent = nullptr);
    void setRow(const ClientStat& row, double share);
    const ClientStat& row() const { return row_; }
    bool hovering() const { return hovering_; }
    QString retainerTag() const;
    static QString subtitleText(const ClientStat& row);
    KitLabel* subtitle() const { return subtitle_; }
    KitLabel* amount() const { return amount_; }
    KitLabel* monthLine() const { return month_; }
    // The share bar's filled part (0…1), or the usage bar when the client has a retainer.
    double share() const { return share_; }
    bool showsShareBar() const;
    UsageBar* usageBar() const { return usage_; }

signals:
    void opened(qint64 id);
    void menuRequested(qint64 id);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    ClientStat row_;
    bool hovering_ = false;
    QWidget* badge_ = nullptr;
    KitLabel* name_ = nullptr;
    QWidget* tag_ = nullptr;
    KitLabel* subtitle_ = nullptr;
    KitLabel* amount_ = nullptr;
    KitLabel* month_ = nullptr;
    QWidget* shareBar_ = nullptr;
    UsageBar* usage_ = nullptr;
    double share_ = 0;
    bool shown_ = false;  // setRow has filled the card once
};

// One client's page: the back link; the head card with the client's badge, name and
// "Edit client", this month against last month, all time, the twelve months' chart and the
// retainer's use (or the default rate); and the client's projects ranked.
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

    static QString allTimeText(const ClientDetailData& d);
    KitLabel* monthMoney() const { return monthMoney_; }
    KitLabel* monthTime() const { return monthTime_; }
    // The change against last month, hidden (with its "vs last month") when there is none.
    KitLabel* change() const { return change_; }
    KitLabel* allMoney() const { return allMoney_; }
    KitLabel* allLine() const { return allLine_; }
    BarChart* chart() const { return chart_; }
    // The retainer box, or the default rate line; at most one shows.
    QWidget* retainerBox() const { return retainerBox_; }
    Eyebrow* retainerTitle() const { return retainerEyebrow_; }
    KitLabel* retainerPeriod() const { return retainerPeriod_; }
    UsageBar* retainerUsage() const { return usage_; }
    KitLabel* rateLine() const { return rate_; }
    KitLabel* noProjects() const { return noProjects_; }
    std::vector<ProjectStatRow*> projectRows() const;
    std::vector<MenuEntry> projectMenu(const QString& project) const;

    // Opens the project's details under its row, or closes them.
    void toggle(const QString& project);
    // Whether the project's details show, and the panel (none while closed).
    bool isOpen(const QString& project) const;
    ClientProjectDetails* details(const QString& project) const;
    // The figures computed when the project was opened.
    const std::map<QString, ClientProjectExtras>& extras() const { return extras_; }

private:
    // One project of the list: its row and, under it, its details while open.
    struct ProjectBlock {
        QWidget* row = nullptr;  // the block holding both
        ProjectStatRow* statRow = nullptr;
        QString rank;
        ProjectStat p;
        double longest = 0;
        SoftReveal* reveal = nullptr;
        ClientProjectDetails* details = nullptr;
    };
    // What an open project's figures were computed from; new figures when it changes.
    struct ExtrasInputs {
        ProjectStat p;
        std::optional<ProjectInfo> info;
        std::vector<Extra> extras;
        std::vector<ManualEntry> manual;
        bool operator==(const ExtrasInputs&) const = default;
    };
    ExtrasInputs extrasInputs(const ProjectStat& p) const;
    void syncProjects();
    void syncBlock(ProjectBlock& block, const QString& rank, const ProjectStat& p, double longest);
    ProjectBlock makeBlock(const QString& project);
    void computeExtras(const ProjectStat& p);

    AppModel* model_;
    ClientDetailData d_;
    QWidget* back_ = nullptr;
    QWidget* edit_ = nullptr;
    KitLabel* name_ = nullptr;
    QWidget* badge_ = nullptr;
    KitLabel* monthMoney_ = nullptr;
    KitLabel* monthTime_ = nullptr;
    KitLabel* change_ = nullptr;
    KitLabel* vsLast_ = nullptr;
    KitLabel* allMoney_ = nullptr;
    KitLabel* allLine_ = nullptr;
    BarChart* chart_ = nullptr;
    QWidget* retainerBox_ = nullptr;
    Eyebrow* retainerEyebrow_ = nullptr;
    KitLabel* retainerPeriod_ = nullptr;
    UsageBar* usage_ = nullptr;
    KitLabel* rate_ = nullptr;
    KitLabel* noProjects_ = nullptr;
    QVBoxLayout* projectColumn_ = nullptr;
    std::map<QString, ProjectBlock> blocks_;
    std::vector<QString> order_;
    std::map<QString, ClientProjectExtras> extras_;
    std::map<QString, ExtrasInputs> extrasFrom_;
    bool filled_ = false;  // setData has filled the page once
};
