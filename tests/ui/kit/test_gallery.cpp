// Renders every kit component in the dark and the light appearance into PNG files under
// the build's artifacts folder, for people to look at. Nothing here asserts on pixels.
#include "test_kit.h"

#include "foundation/theme.h"
#include "foundation/local_calendar.h"
#include "ui/kit/app_date_field.h"
#include "ui/kit/billing_pill.h"
#include "ui/kit/app_segmented.h"
#include "ui/kit/card_background.h"
#include "ui/kit/category_bar.h"
#include "ui/kit/category_legend.h"
#include "ui/kit/donut_chart.h"
#include "ui/kit/donut_legend.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/header_button.h"
#include "ui/kit/hover_card.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/page_scroll.h"
#include "ui/kit/pause_button.h"
#include "ui/kit/pill_button.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/pulse_dot.h"
#include "ui/kit/sheet_card.h"
#include "ui/kit/sheet_field.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_row.h"
#include "ui/kit/sheet_scaffold.h"
#include "ui/kit/stat_card.h"
#include "ui/kit/symbols.h"
#include "ui/kit/tag.h"
#include "ui/kit/textured_background.h"
#include "ui/kit/well_background.h"

#include <QBoxLayout>
#include <QDir>
#include <QGridLayout>
#include <QPainter>
#include <QScrollBar>

using namespace KitTestUtil;

namespace {

// Paints the kit's textured background over its whole area, so that components with see-through
// fills have a real surface beneath them in the pictures.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        TexturedBackground::paint(p, QRectF(rect()));
    }
};

// Creates the folder on demand. mkpath also succeeds when the folder exists, so it can run before
// every save.
QString outDir() {
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + QStringLiteral("/kit");
    QDir().mkpath(dir);
    return dir;
}

// Shows the widget and lets pending events run before grabbing it, so that layouts and posted
// updates have settled. The file name joins page and appearance, for example buttons-dark.png,
// which keeps the two passes from overwriting each other. A picture that cannot be written fails
// the test, but EXPECT lets the remaining pages still be saved.
void save(QWidget* w, const QString& name, bool dark) {
    w->show();
    QApplication::processEvents();
    const QString file = outDir() + QLatin1Char('/') + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
    EXPECT_TRUE(w->grab().save(file)) << file.toStdString();
}

// The new row belongs to the column it is added to, and widgets put into it become children of the
// page, so callers delete neither.
QHBoxLayout* row(QVBoxLayout* into, int spacing = 16) {
    auto* r = new QHBoxLayout();
    r->setSpacing(spacing);
    into->addLayout(r);
    return r;
}

// A gallery page's column: even margins all round and the given spacing.
QVBoxLayout* column(QWidget* page, int margin, int spacing) {
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(margin, margin, margin, margin);
    col->setSpacing(spacing);
    return col;
}

// Adds a widget to the row and shows it under the pointer.
template <typename W>
W* addHovered(QHBoxLayout* into, W* w) {
    // Added first, so the widget is already a child of the page when enter() reaches it.
    into->addWidget(w);
    enter(w);
    return w;
}

// Sample times in seconds. They add up to 18000, the figure charts() passes along with them to the
// category bars, so change both together.
const std::map<Category, double> kCats = {{Category::preprod, 1800}, {Category::editing, 9000},
                                          {Category::color, 4200},  {Category::audio, 1500},
                                          {Category::export_, 600}, {Category::admin, 900}};

// Builds the page of backgrounds: a row of card variants, then a hover card, a card() with its
// defaults and a well. As with the other builders here, the caller owns the returned widget, and
// deleting it deletes the children inside it.
QWidget* surfaces() {
    auto* page = new Page;
    auto* col = column(page, 40, 36);
    auto* r1 = row(col, 36);
    // Labels each card with its variant and gives them all the same size, so that only the surface
    // differs.
    auto mk = [](CardBackground* c, const QString& text) {
        auto* l = new QVBoxLayout(c);
        l->setContentsMargins(14, 12, 14, 12);
        l->addWidget(new KitLabel(text));
        c->setFixedSize(170, 80);
        return c;
    };
    r1->addWidget(mk(new CardBackground, QStringLiteral("default")));
    // This card and the next two each change one argument of the same set: the second, the third,
    // then the accent colour.
    r1->addWidget(mk(new CardBackground(14, true, false, std::nullopt), QStringLiteral("strong")));
    r1->addWidget(mk(new CardBackground(14, false, true, std::nullopt), QStringLiteral("lifted")));
    r1->addWidget(mk(new CardBackground(14, false, false, colorFromHex(0x3ECF8E)), QStringLiteral("accent")));
    auto* r2 = row(col, 36);
    auto* hovered = new HoverCard(new KitLabel(QStringLiteral("hover card (lifted)")), 14, false, true);
    hovered->setFixedHeight(60);
    addHovered(r2, hovered);
    auto* flat = card(new KitLabel(QStringLiteral("card() defaults")));
    // The same height as the hover card beside it, for comparison.
    flat->setFixedHeight(60);
    r2->addWidget(flat);
    auto* well = new WellBackground;
    well->setFixedSize(220, 40);
    auto* wl = new QHBoxLayout(well);
    wl->setContentsMargins(4, 4, 4, 4);
    // Theme::muted is passed as a function, not as its result, so the label can ask for the colour
    // that fits the appearance in effect.
    wl->addWidget(new KitLabel(QStringLiteral("well"), KitFont::font(12), &Theme::muted));
    r2->addWidget(well);
    page->resize(900, 320);
    return page;
}

// Builds the page of buttons, with addHovered showing some of them as if under the pointer. The
// header buttons get empty handlers because nothing is clicked here.
QWidget* buttons() {
    auto* page = new Page;
    auto* col = column(page, 30, 24);
    auto* r1 = row(col);
    r1->addWidget(new IconButton(QStringLiteral("gearshape"), QStringLiteral("Settings")));
    r1->addWidget(new IconButton(QStringLiteral("magnifyingglass"), {}, 22, 10, true));
    r1->addWidget(new IconButton(QStringLiteral("pin"), {}, 30, 14, false, true));
    addHovered(r1, new IconButton(QStringLiteral("note.text"), {}, 28, 13));
    // Here the colour is a value, read once while the page is built. This is why the pages are
    // built anew for each appearance.
    r1->addWidget(new IconButton(QStringLiteral("xmark"), {}, 28, 12, false, false, Theme::negative()));
    r1->addWidget(new HeaderButton(QStringLiteral("Week"), false, [] {}));
    r1->addWidget(new HeaderButton(QStringLiteral("Month"), true, [] {}));
    addHovered(r1, new HeaderButton(QStringLiteral("Hovered"), false, [] {}));
    // Takes up the spare width, so the buttons stay together at the left.
    r1->addStretch(1);
    auto* r2 = row(col);
    // No stretch closes this row, unlike the rows above and below, so spare width is shared out
    // within it.
    r2->addWidget(new PillButton(QStringLiteral("plus"), QStringLiteral("Add admin, filming, revision…"), {}, std::nullopt, 42));
    r2->addWidget(new PillButton(QStringLiteral("ellipsis"), QString(), QStringLiteral("More"), 48, 42));
    addHovered(r2, new PillButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Track again"), {}, 180.0));
    auto* r3 = row(col, 30);
    r3->addWidget(new PauseButton(false, 44));
    r3->addWidget(new PauseButton(true, 44));
    addHovered(r3, new PauseButton(false, 44));
    r3->addWidget(new DoneButton(36));
    addHovered(r3, new DoneButton(36));
    r3->addStretch(1);
    page->resize(760, 260);
    return page;
}

// Builds the page of tags, pills, charts and stat cards. Besides ordinary data it holds the
// awkward cases: empty maps, shares above 1 and text too long for its card. How these look is only
// seen in the pictures, so look at them after changing one of these components.
QWidget* charts() {
    auto* page = new Page;
    auto* col = column(page, 30, 20);
    auto* r1 = row(col);
    r1->addWidget(new Tag(QStringLiteral("Client")));
    r1->addWidget(new Tag(QStringLiteral("Over budget"), Theme::negative()));
    r1->addWidget(new Tag(QStringLiteral("Retainer"), colorFromHex(0xE3B341)));
    r1->addWidget(new Tag(QStringLiteral("New"), Theme::pause()));
    for (Category c : {Category::filming, Category::fusion, Category::admin})
        r1->addWidget(new Tag(rawValue(c), color(c)));
    // Each step gives two pills that differ only in the third argument, so both forms stand side
    // by side: six pills in all.
    for (BillingStep step : {BillingStep::completed, BillingStep::invoiced, BillingStep::paid}) {
        r1->addWidget(new BillingPill(step, std::nullopt, true, true));
        r1->addWidget(new BillingPill(step, std::nullopt, false, true));
    }
    r1->addWidget(new Eyebrow(QStringLiteral("this week")));
    r1->addWidget(new PulseDot(Theme::positive(), true, 8));
    r1->addWidget(new PulseDot(Theme::idle(), false, 8));
    r1->addStretch(1);
    col->addWidget(new CategoryBar(kCats, 18000, 1.0, Theme::ThemeColor::raised));
    col->addWidget(new CategoryBar(kCats, 18000, 0.5, Theme::ThemeColor::raised, 10));
    // The empty case: no times, and 0 in place of their sum, so a share cannot be worked out as
    // part divided by whole.
    col->addWidget(new CategoryBar({}, 0, 1, Theme::ThemeColor::raised));
    auto* r2 = row(col, 30);
    auto* centre = new KitLabel(QStringLiteral("72%"), KitFont::font(13, QFont::Bold), &Theme::text);
    r2->addWidget(new ProgressRing(0.72, Theme::pause(), 64, 7, centre));
    // 1.3 goes beyond a full ring, to show how an overrun is drawn.
    r2->addWidget(new ProgressRing(1.3, Theme::negative(), 64, 7));
    r2->addWidget(new DonutChart(kCats, 130));
    r2->addWidget(new DonutLegend(kCats));
    r2->addWidget(new DonutChart({}, 90));
    r2->addStretch(1);
    // The legend takes a list, so its order is chosen here, from the longest time to the shortest;
    // a map such as kCats is ordered by its keys.
    col->addWidget(new CategoryLegend({{Category::editing, 9000}, {Category::color, 4200}, {Category::audio, 1500},
                                       {Category::admin, 900}, {Category::export_, 600}},
                                      QStringLiteral("Today")));
    auto* r3 = row(col, 12);
    r3->addWidget(new StatCard(QStringLiteral("square.stack.3d.up.fill"), QStringLiteral("Project total"),
                               QStringLiteral("12h 05m"), QStringLiteral("Editing 8h · Color 4h"),
                               colorFromHex(0xA970FF), true));
    // The sample figures agree: 1,234 of 2,000 is 0.617, given as 0.62.
    r3->addWidget(new StatCard(QStringLiteral("eurosign"), QStringLiteral("Earned"), QStringLiteral("€ 1,234"),
                               QStringLiteral("of € 2,000 quoted"), Theme::positive(), false, true, 0.62,
                               QStringLiteral("80% used")));
    // The extreme card: a long amount, a long note and a share of 1.4, all in one.
    r3->addWidget(new StatCard(QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Retainer"),
                               QStringLiteral("€ 123,456,789.00"), QStringLiteral("a very long note that has to shrink"),
                               Theme::negative(), false, false, 1.4));
    r3->addStretch(1);
    page->resize(820, 620);
    return page;
}

// Draws each entry of the symbol table with its name beside it. The page reads the table itself,
// so a new entry appears in the picture without a change here.
QWidget* symbols() {
    auto* page = new Page;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(20, 20, 20, 20);
    int i = 0;
    for (const Symbols::Entry& e : Symbols::table()) {
        auto* cell = new QWidget;
        auto* l = new QHBoxLayout(cell);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new IconButton(QLatin1String(e.name), {}, 28, 14, true));
        l->addWidget(new KitLabel(QLatin1String(e.name), KitFont::font(10), &Theme::muted));
        // Four cells to a row: index 5 lands in row 5 / 4 = 1, column 5 % 4 = 1.
        grid->addWidget(cell, i / 4, i % 4);
        ++i;
    }
    // i now holds the number of entries. With 10 of them the height is 30 * (2 + 2) = 120: three
    // rows of 30, the last partly filled, and 30 more towards margins and gaps.
    page->resize(960, 30 * (i / 4 + 2));
    return page;
}

// Builds a complete sheet around the caller's variables. The bindings keep the pointers, and
// fields read through them again when they paint, so the four variables must outlive the returned
// sheet.
QWidget* sheet(double* date, QString* rate, QString* note, int* mode) {
    auto* footer = new SheetFooter(QStringLiteral("Cancel"), QStringLiteral("Save"), true,
                                   new KitLabel(QStringLiteral("Count as Admin"), KitFont::font(13), &Theme::muted),
                                   true, false, [] {}, [] {});
    auto* header = new SheetHeader(QStringLiteral("Add time"), QStringLiteral("Brand film – Spring campaign 2026 (director's cut)"),
                                   colorFromHex(0x4C8DFF), {QStringLiteral("Acme"), QStringLiteral("Editing")});
    auto* when = new SheetCard(QStringLiteral("When"));
    auto* dateRow = new SheetRow(QStringLiteral("Day"));
    dateRow->addWidget(new AppDateField(Binding<double>::to(date)));
    dateRow->addStretch();
    when->addWidget(dateRow);
    auto* segRow = new SheetRow(QStringLiteral("Billing"));
    segRow->addWidget(AppSegmented::make<int>({{0, "By hour"}, {1, "By day"}, {2, "Fixed"}}, Binding<int>::to(mode)), 1);
    when->addWidget(segRow);
    auto* rates = new SheetCard(QStringLiteral("Rate"));
    auto* rateRow = new SheetRow(QStringLiteral("Rate"));
    rateRow->addWidget(new SheetField(QStringLiteral("0"), Binding<QString>::to(rate), QStringLiteral("€/h"), 130));
    rateRow->addStretch();
    rates->addWidget(rateRow);
    // A field showing its reason for the typed text.
    static QString price = QStringLiteral("1e308");
    auto* priceRow = new SheetRow(QStringLiteral("Price"));
    // price is static because the binding points to it and the field lives on after this function
    // returns. Both passes share it; nothing types into the field, so its text stays the same.
    auto* priceField = new SheetField(QStringLiteral("0"), Binding<QString>::to(&price), QStringLiteral("\u20AC"), 130);
    // Refuses whatever the field holds, so the reason shows without any typing. An empty string
    // would mean that the text is fine.
    priceField->setCheck([](const QString&) { return QStringLiteral("Not a number"); });
    priceRow->addWidget(priceField);
    priceRow->addStretch();
    rates->addWidget(priceRow);
    rates->addWidget(new SheetField(QStringLiteral("Optional note"), Binding<QString>::to(note)));
    auto* warn = new SheetCard(QStringLiteral("Heads up"), Theme::idle());
    warn->addWidget(new KitLabel(QStringLiteral("This day already has 6h tracked."), KitFont::font(12), &Theme::text));
    auto* s = new SheetScaffold(450, header, footer, {when, rates, warn});
    // Fits the sheet to its contents, where most other builders set a size by hand.
    s->adjustSize();
    return s;
}

// Shows two footers that differ only in the third argument, false above and true below, to compare
// the disabled look with the enabled one.
QWidget* disabledFooter() {
    auto* page = new Page;
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 20, 0, 20);
    auto* off = new SheetFooter(QStringLiteral("Cancel"), QStringLiteral("Save"), false, nullptr, true, false, [] {}, [] {});
    auto* on = new SheetFooter(QStringLiteral("Cancel"), QStringLiteral("Save"), true, nullptr, true, false, [] {}, [] {});
    l->addWidget(off);
    l->addWidget(on);
    page->resize(440, 200);
    // Both buttons of the lower footer are entered in turn, so one picture can show two hover
    // looks that a real pointer could not produce together.
    enter(on->primaryButton());
    enter(on->cancelButton());
    return page;
}

// Builds a page that is scrolled part of the way down, so the picture shows content cut off at the
// top as well as at the bottom.
QWidget* scrolledPage() {
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);
    // Twelve cards of 60, eleven gaps of 10 and two margins of 16 come to 862, far more than the
    // host's height of 360, so there is something to scroll.
    for (int i = 0; i < 12; ++i) {
        auto* c = card(new KitLabel(QStringLiteral("Project %1").arg(i + 1)));
        c->setFixedHeight(60);
        col->addWidget(c);
    }
    auto* host = new Page;
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(20, 20, 20, 20);
    auto* page = new PageScroll(content);
    l->addWidget(page);
    host->resize(420, 360);
    // Shown before scrolling because the scroll bar gets its range from the layout. setValue
    // clamps to that range, so a 60 set too early would be lost.
    host->show();
    page->verticalScrollBar()->setValue(60);
    return host;
}

}  // namespace

// Draws everything once dark and once light. The appearance is set before anything is built, since
// some components are handed their colours as plain values.
TEST_F(KitTest, GalleryInBothAppearances) {
    for (bool dark : {true, false}) {
        Theme::ScopedAppearance appearance(dark);
        // These variables are declared before the pages and so destroyed after them, which keeps
        // the sheet's bindings valid for as long as the sheet exists.
        double date = LocalCalendar::startOfDate(QDate(2026, 3, 5));
        QString rate = QStringLiteral("85"), note;
        int mode = 1;
        std::unique_ptr<QWidget> a(surfaces()), b(buttons()), c(charts()), d(symbols()),
            e(sheet(&date, &rate, &note, &mode)), f(disabledFooter()), g(scrolledPage());
        const std::pair<QWidget*, const char*> pages[] = {
            {a.get(), "surfaces"}, {b.get(), "buttons"}, {c.get(), "charts"}, {d.get(), "symbols"},
            {e.get(), "sheet"},    {f.get(), "footer"},  {g.get(), "page-scroll"}};
        for (const auto& [page, name] : pages) save(page, QLatin1String(name), dark);
        // The limit of 20 March puts both open and blocked days into the picture, with the 5th as
        // the selected day.
        MonthPicker picker(Binding<double>::to(&date), LocalCalendar::startOfDate(QDate(2026, 3, 20)), [] {});
        Page pickerPage;
        auto* pl = new QVBoxLayout(&pickerPage);
        pl->setContentsMargins(0, 0, 0, 0);
        picker.setParent(&pickerPage);
        pl->addWidget(&picker);
        pickerPage.adjustSize();
        save(&pickerPage, QStringLiteral("month-picker"), dark);
        // pickerPage was declared after picker, so it is destroyed first, and a widget deletes its
        // children. Without this line it would delete the picker, which lives on the stack.
        picker.setParent(nullptr);
        AppDateField field(Binding<double>::to(&date));
        field.show();
        field.toggle();
        // The popover is a window of its own, so that window is saved and not the field. If there
        // is no picker, this picture is skipped and the test does not fail.
        if (field.picker()) save(field.picker()->window(), QStringLiteral("date-popover"), dark);
        field.close();
    }
}
