/*
 * Creates each page of the main window as a fresh widget that works on the model passed in and is
 * handed the given parent. Callers see only QWidget pointers, so the concrete page classes and
 * their headers stay inside this file.
 */
#include "ui/main/section_pages.h"

#include "foundation/theme.h"
#include "ui/calendar/calendar_page.h"
#include "ui/clients/clients_page.h"
#include "ui/main/main_widgets.h"
#include "ui/main/tracker_page.h"
#include "ui/settings/settings_page.h"
#include "ui/stats/stats_page.h"
#include "ui/kit/kit_label.h"

#include <QBoxLayout>

QWidget* makeTrackerPage(AppModel* model, QWidget* parent) { return new TrackerPage(model, parent); }

QWidget* makeCalendarPage(AppModel* model, QWidget* parent) { return new CalendarPage(model, parent); }

QWidget* makeStatsPage(AppModel* model, QWidget* parent) { return new StatsPage(model, parent); }

QWidget* makeClientsPage(AppModel* model, QWidget* parent) { return new ClientsPage(model, parent); }

QWidget* makeSettingsPage(AppModel* model, QWidget* parent) { return new SettingsPage(model, parent); }
