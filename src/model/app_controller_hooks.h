#pragma once

// The model's way to the application controller: one hook per controller operation the
// model uses. The shell fills them at start-up with its own operations (and those of
// its tracker); tests fill them with fakes. A hook left empty is skipped, and a
// question whose hook is empty counts as cancelled.
//
// The model holds the hooks weakly (std::weak_ptr), as it holds the controller: when
// the owner drops them, every controller part of an action is skipped.

#include "foundation/appearance.h"
#include "foundation/category.h"
#include "foundation/mode.h"
#include "model/app_section.h"
#include "store/budget_summary.h"
#include "store/records.h"

#include <QString>

#include <functional>
#include <optional>

struct AppControllerHooks {
    // --- the tracker, reached through the controller (queued on its own thread)
    std::function<void(bool paused)> trackerSetPaused;
    std::function<void()> trackerResumeNow;
    std::function<void(const QString& project)> trackerRemoveFromSession;
    std::function<void(const QString& reason)> trackerSplitNow;

    // --- the shell's window-level operations
    // Banner, sound and notification for a budget level (80 or 100).
    std::function<void(const QString& project, int level, const BudgetSummary& budget, bool test,
                       std::function<void()> completion)>
        notifyBudget;
    std::function<void()> statusChanged;
    std::function<void()> bringAwayPromptToFront;
    std::function<void(Mode mode)> setMode;
    std::function<void()> applyPin;
    std::function<void(SidebarMode from, SidebarMode to)> sidebarChanged;

    // --- prompt panels and dialogs
    // project (may be empty), task, optional day, optional start.
    std::function<void(const QString& project, Category category, std::optional<double> date,
                       std::optional<double> start)>
        showManualTimePrompt;
    std::function<void(double date, const QString& project)> showDayEntryPrompt;
    std::function<void(const QString& project, const std::optional<Extra>& extra)> showExtraPrompt;
    std::function<void(const QString& project, std::optional<qint64> revisionID)> showRevisionSheet;
    std::function<void(const QString& project, bool isNew, bool creating)> showBudgetPrompt;
    std::function<void(const QString& project)> openNotes;
    std::function<void(const QString& project)> exportCSV;
    // Lets the user pick the custom report logo; true when one was stored.
    std::function<bool()> pickReportLogo;
    std::function<void(const QString& project)> removeProjectInteractive;
    std::function<void(const QString& project)> mergeProjectInteractive;

    // --- modal questions
    // True only when the first button (`ok`) was chosen.
    std::function<bool(const QString& title, const QString& message, const QString& ok)> confirm;
    // The field's text when the first button was chosen, else none.
    std::function<std::optional<QString>(const QString& title, const QString& message,
                                         const QString& defaultValue, const QString& ok)>
        promptText;

    // --- the main window's views
    std::function<void()> popUpSettingsMenu;
    std::function<void()> showNewProject;
    // The mini timer's drag: while the pointer moves, and when it is released.
    std::function<void()> dragMini;
    std::function<void()> endDragMini;

    // --- the client editor and deleting a client (true when deleted)
    std::function<void(std::optional<qint64> clientID)> showClientEditor;
    std::function<bool(qint64 id)> deleteClientInteractive;

    // --- the settings page
    // Stores the appearance and applies it to the whole application at once.
    std::function<void(Appearance appearance)> setAppearance;
    // Brings the welcome panel to the front, opening it when it is not open.
    std::function<void()> showOnboarding;
    // Asks twice, backs up, then deletes all tracked data.
    std::function<void()> resetAllStats;

    // --- the guided tour
    // Ends a running tour and restores the user's state.
    std::function<void()> endTour;
    // Shows, moves or hides the tour panel for the step now shown.
    std::function<void()> updateTourPanel;
};
