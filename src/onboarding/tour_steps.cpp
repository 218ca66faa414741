/*
 * Builds the guided tour's table once and hands out the same read-only vector from then on.
 * steps() triggers build(), which appends entries through step() and then sets, on the entry just
 * added, the fields step() takes no argument for. An entry's place in the vector is its step
 * number, so inserting or moving one renumbers those after it. Separately, two helpers relate
 * pages of the app to their spots in the side panel.
 */
#include "onboarding/tour_steps.h"

#include "foundation/desktop_words.h"

namespace TourSpots {

// Pages without a case get none through the default, and a page added later does so silently. A
// new side spot has to be listed both here and in isSide().
std::optional<TourSpot> side(AppSection section) {
    switch (section) {
        case AppSection::calendar:
            return TourSpot::sideCalendar;
        case AppSection::stats:
            return TourSpot::sideStats;
        case AppSection::clients:
            return TourSpot::sideClients;
        default:
            return std::nullopt;
    }
}

bool isSide(TourSpot spot) {
    return spot == TourSpot::sideCalendar || spot == TourSpot::sideStats || spot == TourSpot::sideClients;
}

}  // namespace TourSpots

namespace {

// Makes one entry. The defaults fit a plain step on the tracker page; as arguments are positional,
// a step that only needs an extra must spell out section and placement too, as Budget alerts does
// with P::auto_.
TourStepInfo step(std::optional<TourSpot> spot, const char* title, QStringList bullets,
                  AppSection section = AppSection::tracker, TourPlacement placement = TourPlacement::auto_,
                  TourExtra extra = TourExtra::none) {
    TourStepInfo info;
    info.spot = spot;
    // Title and bullets pass through adapt() here, so build() can hand over raw text. The project
    // names in expand and scroll are assigned later and stay exactly as typed.
    info.title = DesktopWords::adapt(QString::fromUtf8(title));
    for (QString& bullet : bullets) bullet = DesktopWords::adapt(bullet);
    info.bullets = std::move(bullets);
    info.section = section;
    info.placement = placement;
    info.extra = extra;
    return info;
}

// Decodes UTF-8, which the texts need for characters such as ⌘, … and the en dash.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

std::vector<TourStepInfo> build() {
    using P = TourPlacement;
    using E = TourExtra;
    using S = TourSpot;
    std::vector<TourStepInfo> out;
    out.push_back(step(S::liveCard, "Now tracking",
                       {s("Open a project in Resolve and the timer starts on its own"),
                        s("It logs the task from the page you are on: Edit, Color, Fusion, Audio, Export"),
                        s("Pause whenever you like")}));
    out.push_back(
        step(S::newProject, "Start a job before Resolve does",
             {s("Press + New project, or ⌘N"), s("Fill in the quote, the shoot days and the client now"),
              s("Open it in Resolve under the same name later and tracking carries on")}));
    out.push_back(step(
        S::statusPill, "Time away isn't counted",
        {s("Stop typing for five minutes and the timer stops too"), s("The clock holds still while it waits"),
         s("Back at the Mac it asks: drop the gap, keep it, or call it admin")},
        AppSection::tracker, P::besideWindow, E::awayPrompt));
    // back() is the entry pushed just above, so such a line must directly follow its push_back;
    // with a step inserted between, the flag would land on that one.
    out.back().idle = true;
    out.push_back(step(S::statCards, "Project total and earnings",
                       {s("All the time this project has taken"), s("What it has earned against its quote"),
                        s("Earned turns red once it goes over")}));
    out.push_back(step(S::statCards, "Budget alerts",
                       {s("A heads-up at 80% of the quote"), s("Another when the budget is gone"),
                        s("Time to talk to the client before it is too late")},
                       AppSection::tracker, P::auto_, E::notification));
    out.push_back(step(S::addButtons, "Work outside Resolve",
                       {s("Add shoot days, pre-production, or admin like calls and emails"),
                        s("Start a revision: from now, from your last session, or from a day you pick"),
                        s("The … button has notes, project details and the PDF report")},
                       AppSection::tracker, P::above, E::addMenus));
    // Points at the same buttons as the step before. Its extra is one of the two for which
    // hasExample() is true; the other, awayPrompt, is also placed beside the window.
    out.push_back(step(S::addButtons, "A shoot is days, not hours",
                       {s("Pick the first and last day and add the whole shoot at once"),
                        s("The real hours go on the calendar"),
                        s("What you charge is a separate number, so a late day is still one day")},
                       AppSection::tracker, P::besideWindow, E::filmingDays));
    out.push_back(step(S::projectCard, "Every project at a glance",
                       {s("Click a project for its budget, tasks, revisions and added time"),
                        s("Double-click to open its full page in Stats"),
                        s("Right-click for notes, project details and more")}));
    out.back().expand = s("Wedding highlight");
    out.back().scroll = s("Wedding highlight");
    out.push_back(
        step(S::finishedCard, "Finished projects",
             {s("Mark a project as completed and it turns green"), s("Hover it to see what it earned")}));
    out.back().scroll = s("Podcast intro – Quillmoor Coffee");
    out.push_back(step(
        S::invoicedCard, "Invoiced, then paid",
        {s("Two more steps you tick yourself: invoiced, then paid"), s("The badge moves along with them"),
         s("Stats adds up what is still owed under Waiting for payment")}));
    out.back().scroll = s("Rally aftermovie");
    // Shared shape of the calendar steps: the page as main spot, the side-panel entry as second
    // one, and a view to show. The lambda appends to out itself, so the four calls below become
    // indices 10 to 13 as written.
    const auto calendarStep = [&](const char* title, QStringList bullets, CalView view, E extra = E::none) {
        out.push_back(step(S::page, title, std::move(bullets), AppSection::calendar, P::besideWindow, extra));
        out.back().also = S::sideCalendar;
        out.back().calView = view;
    };
    calendarStep("Calendar · Week",
                 {s("Your week as blocks, coloured per task or per project"),
                  s("Hover a block for its details"), s("Month, Week and Day at the top")},
                 CalView::week);
    calendarStep("Calendar · Day",
                 {s("One day in detail, with the total per task underneath"),
                  s("Breaks show as striped gaps"), s("You can label them, like this Lunch")},
                 CalView::day);
    calendarStep("Calendar · Month",
                 {s("The whole month, with the hours per day"), s("Double-click a day to open it")},
                 CalView::month);
    // Week comes a second time, now with calendarAdd, which stops() turns into a true value for
    // this stop alone.
    calendarStep("Add time on the calendar",
                 {s("Right-click an empty spot in Week or Day"),
                  s("Pick Filming, Pre-production or Admin and the time is filled in"),
                  s("Drag a block later to move it, stretch it, or slide it to another day")},
                 CalView::week, E::calendarAdd);
    out.push_back(step(S::page, "Stats",
                       {s("Where your time and money went, per week, month or year"),
                        s("Per task, per project and per client"),
                        s("Waiting for payment adds up what is invoiced and not yet in the bank")},
                       AppSection::stats, P::besideWindow));
    out.back().also = S::sideStats;
    out.push_back(step(S::page, "Clients",
                       {s("Each client with its projects, earnings and logo"),
                        s("Set a day rate and how long a shoot day is, and every project follows"),
                        s("Retainer clients show how much of the allowance is used")},
                       AppSection::clients, P::besideWindow));
    out.back().also = S::sideClients;
    out.push_back(step(S::modeButtons, "Your menu bar timer",
                       {s("The running time is always in the menu bar"),
                        s("Click it for what you are tracking and today's earnings"),
                        s("The buttons in the app shrink it to that, or to a small floating timer")},
                       AppSection::tracker, P::statusItem));
    // With no spot to point at and no bullets, the closing bubble is centred. It is index 17 and
    // carries the final flag, so new steps belong above it.
    out.push_back(step(std::nullopt, "You're ready", {}, AppSection::tracker, P::center));
    out.back().final = true;
    return out;
}

}  // namespace

namespace Tour {

// The first call builds the table, later ones return the same object, and C++ makes that first
// call thread-safe. The wording adapt() gave is therefore fixed for the rest of the run.
const std::vector<TourStepInfo>& steps() {
    static const std::vector<TourStepInfo> table = build();
    return table;
}

}  // namespace Tour
