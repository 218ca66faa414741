#pragma once

// The details of one project opened on a client's page: how it stands against its quote or
// what it earns at its rates with its phase lines and extras, its time per task, its
// revisions and the time added by hand, each with the action that belongs to it. The money
// and the tasks come from the figures the page computed when the project was opened; the
// revisions and hand-added entries are the model's, so they follow every refresh.

#include "model/client_project_extras.h"
#include "model/menu_entry.h"
#include "model/stats_types.h"
#include "store/records.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class AppModel;
class PaintArea;
class QBoxLayout;

class ClientProjectDetails : public QWidget {
    Q_OBJECT
  public:
    ClientProjectDetails(AppModel* model, const ProjectStat& p, const ClientProjectExtras& x, bool retainer,
                         QWidget* parent = nullptr);
    ~ClientProjectDetails() override;

    // New figures from the page; re-reads the model's lists. Only the sections whose
    // figures changed are built again.
    void setData(const ProjectStat& p, const ClientProjectExtras& x, bool retainer);
    // Re-reads the model's revisions and hand-added entries.
    void sync();
    // Clears the Delete-key action when one of this panel's rows holds it (the panel closes).
    void dropHoverDelete();

    const ProjectStat& project() const { return shown_.p; }
    const ClientProjectExtras& extras() const { return shown_.x; }

    // The money block's four states, in the order they are tried.
    enum class MoneyState { quote, earnings, extrasOnly, none };
    static MoneyState moneyState(const ProjectCost& cost);
    // "· took N% of the time", none under a minute in all or under a second in revisions.
    static std::optional<QString> revisionNote(const std::vector<RevisionStat>& revisions);

    // What the panel shows (tests).
    MoneyState moneyState() const { return moneyState(shown_.x.cost); }
    QString headline() const;  // the large amount, or the sentence without money
    QColor headlineColor() const;
    QString quoteLine() const;  // empty without a quote
    QString ringText() const;   // empty without a quote
    QColor ringColor() const;
    QStringList phaseRows() const;     // "name|amount" per line, then the extras and the total
    QStringList buttons() const;       // the money block's and headings' buttons
    QString earnedText() const;        // empty while hidden
    QStringList taskCells() const;     // "task|time" in grid order
    QStringList revisionRows() const;  // "title|time|current"
    QStringList handRows() const;      // "date|label|length"
    std::vector<MenuEntry> revisionMenu(int index) const;
    std::vector<MenuEntry> handMenu(int index) const;
    std::vector<QWidget*> revisionRowWidgets() const { return revisionRows_; }
    std::vector<QWidget*> handRowWidgets() const { return handRows_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Shown {
        ProjectStat p;
        ClientProjectExtras x;
        bool retainer = false;
        std::vector<RevisionStat> revisions;
        std::vector<ManualEntry> manual;
        bool byDay = false;
        QString moneyStyle;  // the style the money texts were written in
        bool operator==(const Shown&) const = default;
    };
    Shown read(const ProjectStat& p, const ClientProjectExtras& x, bool retainer) const;
    void show(Shown next);
    QWidget* buildMoney();
    QWidget* buildTasks();
    QWidget* buildRevisions();
    QWidget* buildAdded();
    void addPhaseLines(QBoxLayout* column, QWidget* owner);
    QWidget* heading(const QString& title, const std::optional<QString>& note, const QString& button,
                     std::function<void()> action, QWidget* owner);

    QPointer<AppModel> model_;
    Shown shown_;
    bool built_ = false;
    bool hoverSet_ = false;  // model->hoverDelete holds one of this panel's rows
    QBoxLayout* column_ = nullptr;
    QWidget* money_ = nullptr;
    QWidget* tasks_ = nullptr;
    QWidget* revisions_ = nullptr;
    QWidget* added_ = nullptr;
    std::vector<QWidget*> revisionRows_;
    std::vector<QWidget*> handRows_;
};
