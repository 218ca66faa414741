#pragma once

// The interface state the guided tour puts aside while it runs and restores after it.

#include "model/app_section.h"
#include "model/model_types.h"

#include <QString>

#include <optional>
#include <set>

struct TourSaved {
    AppSection section = AppSection::tracker;
    Period period = Period::today;
    std::set<QString> expanded;
    std::set<QString> clientOpen;
    std::optional<qint64> clientSel;
    QString search;
    bool hideCompleted = false;
    SidebarMode sidebar = SidebarMode::open;
    CalView calView = CalView::month;
    double calSelected = 0;
    double calMonth = 0;
    bool operator==(const TourSaved&) const = default;
};
