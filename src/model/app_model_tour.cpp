/*
 * Moves the app to a numbered tour stop by setting the tracker state, calendar, page, open card
 * and scroll target from that stop's entry. The differences from the current page are worked out
 * before anything is set, and the scroll and the end of placing follow on timers. Two helpers add
 * and remove a sample filming entry, recognised by its note.
 */
#include "model/app_model.h"

#include "foundation/local_calendar.h"
#include "model/demo_data.h"
#include "store/store.h"

// Stepping through the guided tour over the demo store.

namespace {
// The anchor at the top of each scrolling page.
const QString pageTop = QStringLiteral("__pageTop");
}  // namespace

void AppModel::tourGo(int step) {
    if (step < 0 || step >= static_cast<int>(tourStops.size())) {
        // A step past either end, -1 included, ends the tour and leaves the model's own state
        // untouched here.
        if (auto hooks = controller(); hooks && hooks->endTour) hooks->endTour();
        return;
    }
    const TourStop& info = tourStops[static_cast<size_t>(step)];

    if (demo_ && status_.project) {
        TrackerStatus s = status_;
        s.state = info.idle ? TrackState::idle : TrackState::active;
        setStatus(s);
    }
    if (!info.keepsFilming) tourRemoveFilming(true);

    const bool onTracker = info.section == AppSection::tracker;
    // tourScrolled still describes the previous stop here; it is overwritten further down, so this
    // must be read first.
    const bool fromTop = onTracker && (tourScrolled || step == 0);
    // Compared with the old section and cards, so it has to come before the setters below.
    const bool moves = info.scroll.has_value() || fromTop || info.section != section_ ||
                       (!info.expand && !expanded_.empty()) || (info.expand && expanded_.empty());

    if (info.calView) {
        const double day = DemoData::featuredDay.value_or(LocalCalendar::startOfDay(now()));
        setCalSelected(day);
        setCalMonth(monthStart(day));
        setCalViewValue(*info.calView);
    }

    if (info.section == AppSection::clients) {
        setClientSel(std::nullopt);
        setClientDetail(std::nullopt);
    }
    if (info.section != section_) setSection(info.section);
    // The card opens with its lists already loaded (after the page change, whose refresh
    // reloads only the cards open before).
    if (info.expand) loadProjectLists(*info.expand, false);
    setExpanded(info.expand ? std::set<QString>{*info.expand} : std::set<QString>{});
    setTourStep(step);
    if (moves) setTourPlacing(true);

    if (info.calView) refresh();

    setTourScroll(std::nullopt);
    std::optional<QString> target = info.scroll;
    if (!target && fromTop) target = pageTop;
    tourScrolled = info.scroll.has_value();
    if (target) {
        // The target is captured by value because the local is gone when the timer fires.
        schedule(0.08, [this, t = *target] { setTourScroll(t); });
    }
    if (moves) {
        schedule(0.48, [this] { setTourPlacing(false); });
    }
    if (auto hooks = controller(); hooks && hooks->updateTourPanel) hooks->updateTourPanel();
}

void AppModel::tourRemoveFilming(bool refreshing) {
    if (!demo_ || !store_) return;
    bool removed = false;
    for (const ManualEntry& entry : store_->manualEntries(DemoData::live)) {
        // The note is the only mark of a tour entry; other live entries stay.
        if (entry.note != DemoData::addNote) continue;
        store_->deleteManual(entry.id);
        removed = true;
    }
    if (removed && refreshing) refresh();
}

void AppModel::tourAddFilming() {
    if (!demo_ || !DemoData::addDay || !store_) return;
    // Clearing first keeps repeated calls from piling up entries; its refresh is skipped because
    // one follows below.
    tourRemoveFilming(false);
    const double d = *DemoData::addDay;
    // The span runs from 10 to 16 hours after d (36000 / 3600 and 57600 / 3600).
    tourAddedFilming_ = store_->addManual(DemoData::live, Category::filming, d + 36000, d + 57600,
                                          DemoData::addNote, 0, true, std::nullopt);
    refresh();
}
