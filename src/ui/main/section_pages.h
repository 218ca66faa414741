#pragma once

// One function per page of the main window, so each page can be swapped for its real view
// in one place. Pages not built yet show a plain placeholder.

class AppModel;
class QWidget;

QWidget* makeTrackerPage(AppModel* model, QWidget* parent = nullptr);
QWidget* makeCalendarPage(AppModel* model, QWidget* parent = nullptr);
QWidget* makeStatsPage(AppModel* model, QWidget* parent = nullptr);
QWidget* makeClientsPage(AppModel* model, QWidget* parent = nullptr);
QWidget* makeSettingsPage(AppModel* model, QWidget* parent = nullptr);
