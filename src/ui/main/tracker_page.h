#pragma once

// The tracker page: the live card, the period tabs, the summary, the search field on demand
// and the period's projects as cards, flat or grouped under client headers. Cards and
// headers are kept by identity across refreshes (project name, client name).

#include "model/model_types.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class AppModel;
class ClientHeader;
class Eyebrow;
class QLabel;
class LiveCard;
class PageScroll;
class PeriodTabs;
class ProjectCard;
class QLineEdit;
class QVBoxLayout;
class SummaryCard;
class SyncQueue;

// The text of an empty project list.
QString emptyListText(const QString& search, Period period, bool resolveHasProject);

class TrackerPage : public QWidget {
public:
    // How many cards of a list are made at once; those after them are made as they come near
    // the screen, and let go again once far from it. A run of places without a card keeps its
    // room in the list as one spacer of their summed height, so the list lays out, scrolls and
    // switches at the cost of the cards around the screen.
    static constexpr std::size_t eagerCards = 24;

    // How many cards that left the list are kept, hidden, for their projects' return (a switch
    // back to the tab they came from): a card taken again costs its new figures, not its making.
    static constexpr std::size_t spareCards = 48;

    // How long a card takes to join or leave the list (ms, ease-in-out).
    static constexpr int listMotionMs = 300;
    // How long the search field takes to come and go (ms, ease-in-out).
    static constexpr int searchMotionMs = 200;
    // How long after a switch of period the list on screen follows the tabs and the summary
    // (a frame): the click refreshes the model and draws those, the list is made next.
    static constexpr int periodFollowMs = 16;
    // How many cards beyond the screen (made ahead of a scroll) are made in one turn of the
    // event loop; the others follow a frame later. Cards on screen are made at once.
    static constexpr std::size_t aheadPerTurn = 3;
    // How long after the page first shows the All tab's first cards are made ahead, hidden and
    // kept as spares, aheadPerTurn a frame, while another tab shows: the first switch to it then
    // takes them as a later switch takes the cards kept from the last.
    static constexpr int allAheadMs = 4000;
    // The list's sync for a new period, or cards ahead of the screen, are still to come.
    bool listFollowing() const { return periodWaits_ || aheadWaits_; }

    explicit TrackerPage(AppModel* model, QWidget* parent = nullptr);

    void sync();

    LiveCard* liveCard() const { return live_; }
    PeriodTabs* tabs() const { return tabs_; }
    SummaryCard* summary() const { return summary_; }
    PageScroll* scroll() const { return scroll_; }
    QLineEdit* searchField() const { return searchEdit_; }
    bool searchShown() const;
    bool projectsHeaderShown() const;
    QString emptyText() const;  // empty while cards show
    // The cards in list order, and the client headers in order.
    std::vector<ProjectCard*> cards() const;
    std::vector<ClientHeader*> headers() const;
    ProjectCard* card(const QString& project) const;

private:
    // A place of the list: a client header or a project, by name.
    struct ListKey {
        bool header = false;
        QString name;
        bool operator==(const ListKey&) const = default;
    };
    // A place and what fills it: its card or header, or, for a project far down the list whose
    // card is not made yet, nothing but the project's figures and the height it keeps.
    struct Place {
        ListKey key;
        QWidget* widget = nullptr;
        ProjectRow row;  // a far project's, kept current by each sync
        int height = 0;  // a far project's
    };
    // Updates the list where it stands when its headers and projects are the same, in the same
    // order, as at the last sync; false when they are not.
    bool syncInPlace(bool grouped);
    std::map<QWidget*, int> listPlaces() const;
    void moveList(const std::vector<QWidget*>& joined, const std::vector<QWidget*>& left,
                  const std::map<QWidget*, int>& before);
    void syncSearchField(bool shown);
    void showJoined(const std::vector<QWidget*>& joined);
    QRect listViewport() const;
    int listWidth() const;  // the width the list lays its cards out at
    // A card for the row, hidden: a spare of its project's when one is kept, else a new one.
    ProjectCard* makeCard(const ProjectRow& row);
    std::vector<ProjectCard*>::iterator spareOf(const QString& project);
    // A card that leaves is kept as a spare unless it is open or holds the focus.
    static bool canSpare(const ProjectCard* card);
    // Keeps a card out of the list, hidden, as a spare (the oldest beyond spareCards goes).
    void keepSpare(ProjectCard* card);
    int heldHeight() const;
    // Puts the places into the list's layout: each card and header, and one spacer for each run
    // of far places in between (only what differs from the layout as it stands is redone).
    void layOutPlaces();
    // Makes the card of a far place; the caller lays the places out again.
    ProjectCard* realize(Place& place);
    // Goes down the places with the top and height of each, in the list's box, until visit
    // returns false. The places are worked out from the heights the cards ask for: the box
    // itself is laid out later, once its parents are.
    void walkPlaces(const std::function<bool(Place&, int top, int height)>& visit);
    // Makes the cards of the far places on screen or near it, and turns those far from it
    // (past the first ones) back into places of their height.
    void realizeNear();
    void releaseFar(const QRect& near);
    // Makes the card a scroll request names, when it is far down the list.
    void realizeTarget(const std::optional<QString>& target);
    // Makes the All tab's first cards ahead (see allAheadMs); `rows` are those still to make,
    // the last first, at the list's `width` on that tab.
    void makeAllAhead();
    void makeAhead(std::vector<ProjectRow> rows, int width);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:

    AppModel* model_;
    SyncQueue* queue_ = nullptr;
    PageScroll* scroll_ = nullptr;
    LiveCard* live_ = nullptr;
    PeriodTabs* tabs_ = nullptr;
    SummaryCard* summary_ = nullptr;
    QWidget* search_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    Eyebrow* projectsHeader_ = nullptr;
    QLabel* empty_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    std::map<QString, ProjectCard*> cards_;
    std::map<QString, ClientHeader*> headers_;
    std::vector<Place> places_;
    std::size_t far_ = 0;  // how many places have no card yet
    std::vector<QWidget*> order_;  // the cards and headers made, in list order
    std::vector<ProjectCard*> spare_;  // hidden, out of the list, the oldest first
    std::optional<Period> listPeriod_;  // the period the list shows
    bool periodWaits_ = false;  // the list's sync for a new period is on its way
    bool aheadWaits_ = false;   // more cards ahead of the screen are made a frame later
    bool allAheadDue_ = false;  // the All tab's first cards are made ahead, or on their way
};
