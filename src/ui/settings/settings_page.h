#pragma once

// The Settings page: a heading over one scrolling column of section cards ("Look",
// "Tracking", "Rates and charging", "Reports", "Notifications", "Calendar", "Startup",
// "Clients & projects", "Help", "Danger zone"). Every control acts at once: it writes its
// preference or calls the model, most then raise the model's settings tick, and the page
// re-reads every value it shows on the next turn after the model changed.

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class AccentPicker;
class AppModel;
class HeaderButton;
class KitLabel;
class PageScroll;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ReportLogoWell;
class Settings;
class SettingsAmountField;
class SettingsTextField;
class SheetPicker;
class SheetSwitch;
class SegmentedWell;

class SettingsPage : public QWidget {
    Q_OBJECT
  public:
    explicit SettingsPage(AppModel* model, QWidget* parent = nullptr);
    ~SettingsPage() override;

    // Re-reads the preferences and the model (the page does this after every model change).
    void sync();

    // The footnote of the "Round up after" row.
    static QString roundAfterHint(const Settings& settings);

    // The parts, for tests.
    QWidget* row(const QString& title) const;
    QString footnote(const QString& title) const;
    SegmentedWell* appearanceWell() const { return appearance_; }
    SegmentedWell* sidebarWell() const { return sidebar_; }
    SegmentedWell* idleWell() const { return idle_; }
    SegmentedWell* logoWell() const { return logoMode_; }
    HeaderButton* customIdleButton() const { return customIdle_; }
    KitLabel* idleNote() const { return idleNote_; }
    SettingsAmountField* rateField() const { return rate_; }
    SettingsAmountField* distanceField() const { return distance_; }
    SettingsTextField* nameField() const { return name_; }
    AccentPicker* accentPicker() const { return accent_; }
    ReportLogoWell* logoPreview() const { return logo_; }
    SheetPicker* picker(const QString& title) const;
    SheetSwitch* toggle(const QString& title) const;
    HeaderButton* button(const QString& title) const;
    QPushButton* resetButton() const { return reset_; }
    KitLabel* versionLabel() const { return version_; }
    // The names the "Not tracked projects" block lists, and a name's "Track again" button.
    std::vector<QString> ignoredShown() const;
    HeaderButton* trackAgainButton(const QString& name) const;
    PageScroll* scroller() const { return scroll_; }

  private:
    struct IgnoredRow {
        QWidget* row = nullptr;
        HeaderButton* button = nullptr;
    };

    void tick();
    QVBoxLayout* section(const QString& title);
    QWidget* line(const QString& key, const QString& title, const QString& footnote, QWidget* control);
    SheetSwitch* addToggle(QVBoxLayout* section, const QString& title, const QString& footnote,
                           std::function<bool()> value, std::function<void()> action);
    SheetPicker* addPicker(QVBoxLayout* section, const QString& title, const QString& footnote, int width,
                           std::vector<std::pair<qint64, QString>> items, std::function<qint64()> value,
                           std::function<void(qint64)> pick);
    // A segmented well showing selected() after every sync; a click calls pick.
    SegmentedWell* well(const QStringList& labels, std::function<int()> selected, std::function<void(int)> pick);
    void buildLook();
    void buildTracking();
    void buildRates();
    void buildReports();
    void buildNotifications();
    void buildCalendarAndStartup();
    void buildClients();
    void buildHelpAndReset();
    void syncIgnored();

    QPointer<AppModel> model_;
    PageScroll* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    std::vector<std::function<void()>> syncs_;
    std::map<QString, QWidget*> rows_;
    std::map<QString, QLabel*> footnotes_;
    std::map<QString, SheetPicker*> pickers_;
    std::map<QString, SheetSwitch*> switches_;
    std::map<QString, HeaderButton*> buttons_;

    SegmentedWell* appearance_ = nullptr;
    SegmentedWell* sidebar_ = nullptr;
    SegmentedWell* idle_ = nullptr;
    SegmentedWell* logoMode_ = nullptr;
    HeaderButton* customIdle_ = nullptr;
    KitLabel* idleNote_ = nullptr;
    SettingsAmountField* rate_ = nullptr;
    SettingsAmountField* distance_ = nullptr;
    SettingsTextField* name_ = nullptr;
    AccentPicker* accent_ = nullptr;
    ReportLogoWell* logo_ = nullptr;
    QPushButton* reset_ = nullptr;
    KitLabel* version_ = nullptr;
    QWidget* ignoredBlock_ = nullptr;
    QVBoxLayout* ignoredColumn_ = nullptr;
    std::map<QString, IgnoredRow> ignored_;
};
