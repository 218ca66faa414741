#include "ui/main/section_pages.h"

#include "foundation/theme.h"
#include "ui/clients/clients_page.h"
#include "ui/main/main_widgets.h"
#include "ui/main/tracker_page.h"
#include "ui/settings/settings_page.h"
#include "ui/stats/stats_page.h"
#include "ui/kit/kit_label.h"

#include <QBoxLayout>

namespace {

QWidget* placeholder(const QString& title, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* col = vbox(page, 6);
    col->addWidget(label(title, 22, QFont::Bold, Theme::text));
    col->addWidget(label(QStringLiteral("This page is not available yet."), 13, QFont::Normal, Theme::muted));
    col->addStretch(1);
    return page;
}

}  // namespace

QWidget* makeTrackerPage(AppModel* model, QWidget* parent) { return new TrackerPage(model, parent); }

QWidget* makeCalendarPage(AppModel*, QWidget* parent) { return placeholder(QStringLiteral("Calendar"), parent); }

QWidget* makeStatsPage(AppModel* model, QWidget* parent) { return new StatsPage(model, parent); }

QWidget* makeClientsPage(AppModel* model, QWidget* parent) { return new ClientsPage(model, parent); }

QWidget* makeSettingsPage(AppModel* model, QWidget* parent) { return new SettingsPage(model, parent); }
