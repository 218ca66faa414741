/*
 * Builds the sheet in which a project is created or its details are edited, on top of a BudgetForm
 * that holds the values. The constructor lays the sections out once and ties the editing widgets
 * to the form through bindings and callbacks that read and write it directly. Nothing is copied
 * back by hand: SheetParts::syncOn ties sync() to the form, and sync() refreshes texts, colours,
 * visibility and shoot-day rows from the form's current state. Saving and skipping are left to the
 * two callbacks the caller passes in. The form is held by raw pointer in many lambdas, so it must
 * stay alive as long as the sheet can call them.
 */
#include "ui/sheets/project_details_sheet.h"

#include "foundation/category.h"
#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/project_colors.h"
#include "foundation/theme.h"
#include "ui/kit/fill_box.h"
#include "ui/kit/app_date_field.h"
#include "ui/kit/app_segmented.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/sheet_card.h"
#include "ui/kit/sheet_field.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_row.h"
#include "ui/kit/sheet_scaffold.h"
#include "ui/sheets/budget_form.h"
#include "ui/sheets/sheet_parts.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>

namespace {

// A function without arguments, so that a label can be given the function itself while a card is
// given the colour it returns.
QColor preColour() {
    return ::color(Category::preprod);
}

// Looks the name up by id in the form's current client list. An id that isn't in the list, not
// just the picker's 0, also ends up as "No client".
QString clientName(const BudgetForm& f) {
    for (const Client& c : f.clients())
        if (c.id == f.clientID()) return c.name;
    return QStringLiteral("No client");
}

// One colour circle of the colour row; the circle is the button.
class ColourButton : public QAbstractButton {
  public:
    // Both the side of the button's square and the diameter that hitButton() tests against.
    static constexpr int size = 18;

    // The choice isn't stored here: the chosen callback is asked each time, so the button can't
    // disagree with the form and only a repaint is needed after a change.
    ColourButton(int index, std::function<bool()> chosen, QWidget* parent = nullptr)
        : QAbstractButton(parent), index_(index), chosen_(std::move(chosen)) {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Used in the calendar when it's coloured by project"));
    }
    bool chosen() const { return chosen_(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ProjectColors::colorAt(index_));
        p.drawEllipse(QRectF(rect()));
    }
    // Narrows the clickable area from the square to the circle drawn in it. With size 18 the
    // centre is (9, 9) and the radius 9, so a click at the corner (0, 0), about 12.7 away, is not
    // a hit.
    bool hitButton(const QPoint& pos) const override {
        return QLineF(QPointF(pos), QRectF(rect()).center()).length() <= size / 2.0;
    }

  private:
    int index_;
    std::function<bool()> chosen_;
};

// The row of colour circles, 6 points apart; it draws the chosen circle's ring, 3 points outside
// the circle, where the circles' own squares would cut it.
class ColourDots : public QWidget {
  public:
    // Margin around the row for the ring of the outermost circles: 3 for the offset plus 1 for the
    // outer half of the 2-wide pen. A wider ring or pen needs more room here, or the widget's edge
    // cuts it.
    static constexpr int ringRoom = 4;

    ColourDots() {
        auto* h = SheetParts::hbox(6);
        h->setContentsMargins(ringRoom, ringRoom, ringRoom, ringRoom);
        setLayout(h);
    }
    // The layout makes the button a child of this widget, which then owns it; buttons_ only keeps
    // pointers for drawing the ring.
    void add(ColourButton* b) {
        layout()->addWidget(b);
        buttons_.push_back(b);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::text(), 2));
        p.setBrush(Qt::NoBrush);
        // geometry() is in this widget's own coordinates, the ones the painter uses. An 18-wide
        // button gives a 24-wide ring, and with the pen's inner half taken off, 2 points stay free
        // between circle and ring.
        for (const ColourButton* b : buttons_)
            if (b->chosen()) p.drawEllipse(QRectF(b->geometry()).adjusted(-3, -3, 3, 3));
    }

  private:
    std::vector<ColourButton*> buttons_;
};

}  // namespace

ProjectDetailsSheet::ProjectDetailsSheet(BudgetForm* form, std::function<void()> onSave,
                                         std::function<void()> onSkip, QWidget* parent)
    : QWidget(parent), form_(form) {
    BudgetForm* f = form;
    header_ = new SheetHeader(f->isNew ? QStringLiteral("New project") : QStringLiteral("Project details"),
                              f->isCreating ? f->trimmedName() : f->project,
                              ProjectColors::colorAt(f->colorIndex()), {clientName(*f)});
    // Remembers the colour the header was just built with, so that sync() replaces the dot only
    // after a real change.
    shownDot_ = ProjectColors::colorAt(f->colorIndex());
    // "Skip" is for a project that is new but not being created in this sheet; otherwise the
    // button says "Cancel". The wording is the only difference, as both run onSkip.
    const QString cancel = f->isNew && !f->isCreating ? QStringLiteral("Skip") : QStringLiteral("Cancel");
    const QString primary = f->isCreating ? QStringLiteral("Create project")
                            : f->isNew    ? QStringLiteral("Save project")
                                          : QStringLiteral("Save changes");
    // The footer takes its callbacks in the order of its buttons, cancel first and primary second,
    // which is the reverse of this constructor's parameters. Both have the same type, so swapping
    // them would still compile.
    footer_ = new SheetFooter(cancel, primary, f->canSave(), nullptr, true, false, std::move(onSkip),
                              std::move(onSave));
    scaffold_ = new SheetScaffold(470, header_, footer_);

    // Name (only while creating).
    if (f->isCreating) {
        // Built only in this branch; sync() tests nameCard_ before it touches the name field and
        // hint, so the three have to be created together.
        nameCard_ = new SheetCard(QStringLiteral("Name"), Theme::pause());
        nameField_ = new SheetField(
            QStringLiteral("e.g. Wedding \u2013 Sofie"),
            Binding<QString>{[f] { return f->name(); }, [f](const QString& v) { f->setName(v); }});
        nameCard_->addWidget(nameField_);
        nameHint_ = new WrapText(QString(), KitFont::font(11), Theme::dim, 420);
        nameCard_->addWidget(nameHint_);
        scaffold_->addSection(nameCard_);
    }

    // Creates both retainer cards, so it has to run before they are added below. syncRetainer()
    // later shows one of them at most.
    buildRetainerCard();
    scaffold_->addSection(retainerCard_);
    scaffold_->addSection(separateCard_);

    // Quote.
    auto* quote = new SheetCard(QStringLiteral("Quote"));
    // The numbers are the form's own quoteMode values; sync() compares with 1 to decide on the
    // price row and the summary.
    quoteModes_ = AppSegmented::make<int>(
        {{1, QStringLiteral("Fixed quote")}, {2, QStringLiteral("Variable")}},
        Binding<int>{[f] { return f->quoteMode(); }, [f](const int& v) { f->setQuoteMode(v); }});
    auto* modes = SheetParts::hbox(0);
    modes->addWidget(quoteModes_);
    modes->addStretch(1);
    quote->addLayout(modes);
    priceField_ = new SheetField(
        QStringLiteral("0"),
        Binding<QString>{[f] { return f->price(); }, [f](const QString& v) { f->setPrice(v); }},
        currencySymbol(), 130);
    priceHint_ = new KitLabel(QString(), KitFont::font(11), Theme::dim);
    priceRow_ = new SheetRow(QStringLiteral("Price"));
    priceRow_->addWidget(priceField_);
    priceRow_->addWidget(priceHint_);
    priceRow_->addStretch();
    quote->addWidget(priceRow_);
    scaffold_->addSection(quote);

    // Client and colour.
    auto* client = new SheetCard(QStringLiteral("Client & colour"));
    clientPicker_ = new SheetPicker(
        Binding<qint64>{[f] { return f->clientID(); }, [f](const qint64& v) { f->setClientID(v); }});
    newClient_ = new SheetTextButton(QStringLiteral("New\u2026"), KitFont::font(12, QFont::DemiBold),
                                     Theme::pause, [f] { f->newClient(); });
    auto* clientRow = new SheetRow(QStringLiteral("Client"));
    clientRow->addWidget(clientPicker_, 1);
    clientRow->addWidget(newClient_);
    client->addWidget(clientRow);
    auto* colourRow = new SheetRow(QStringLiteral("Colour"));
    auto* dots = new ColourDots;
    for (int i = 0; i < 12; ++i) {
        // The index is captured by value, so each button keeps its own number after the loop. A
        // click only writes to the form; the ring moves when sync() repaints the row.
        auto* b = new ColourButton(i, [f, i] { return f->colorIndex() == i; });
        connect(b, &QAbstractButton::clicked, this, [f, i] { f->setColorIndex(i); });
        colours_.push_back(b);
        dots->add(b);
    }
    colourDots_ = dots;
    colourRow->rowLayout()->addWidget(dots);
    colourRow->addStretch();
    client->addWidget(colourRow);
    scaffold_->addSection(client);

    // Post-production.
    post_ = makePhaseCard(
        QStringLiteral("Post-production"), QStringLiteral("Editing, colour, audio, export"),
        [f] { return f->postOn(); }, [f](bool v) { f->setPostOn(v); });
    // The cast is unchecked and holds because makePhaseCard() gives the fields widget a
    // QVBoxLayout. Another layout type there would break this line and the same cast for filming.
    auto* postCol = static_cast<QVBoxLayout*>(post_.fields->layout());
    rateField_ =
        new SheetField(QStringLiteral("0"),
                       Binding<QString>{[f] { return f->rate(); }, [f](const QString& v) { f->setRate(v); }},
                       currencySymbol() + QStringLiteral("/h"), 130);
    rateRow_ = new SheetRow(QStringLiteral("Rate"));
    rateRow_->addWidget(rateField_);
    rateRow_->addStretch();
    postCol->addWidget(rateRow_);
    // Three states rather than a switch: -1 leaves the choice to the default, while 1 and 0 are
    // explicit choices for this project. The step row below is faded unless the value is 1, so
    // also for -1.
    rounding_ = AppSegmented::make<int>(
        {{-1, QStringLiteral("Use default")},
         {1, QStringLiteral("Round up")},
         {0, QStringLiteral("Don't round")}},
        Binding<int>{[f] { return f->roundChoice(); }, [f](const int& v) { f->setRoundChoice(v); }});
    roundingRow_ = new SheetRow(QStringLiteral("Rounding"));
    roundingRow_->addWidget(rounding_, 1);
    // Put together once, while the sheet is built; sync() doesn't refresh the default's text in
    // this tooltip.
    roundingRow_->setToolTip(QStringLiteral("What you charge for this project's hours. ") +
                             f->defaultRoundText() +
                             QStringLiteral(" (Settings \u203A Rates and charging)."));
    postCol->addWidget(roundingRow_);
    roundSteps_ = AppSegmented::make<int>(
        {{15, QStringLiteral("15 min")}, {30, QStringLiteral("30 min")}, {60, QStringLiteral("1 hour")}},
        Binding<int>{[f] { return f->roundStep(); }, [f](const int& v) { f->setRoundStep(v); }});
    stepRow_ = new SheetRow(QString());
    stepRow_->addWidget(roundSteps_, 1);
    postCol->addWidget(stepRow_);
    scaffold_->addSection(post_.card);

    // Pre-production.
    pre_ = makePhaseCard(
        QStringLiteral("Pre-production"), QStringLiteral("Script, planning, scouting"),
        [f] { return f->preOn(); }, [f](bool v) { f->setPreOn(v); });
    preRateField_ = new SheetField(
        QStringLiteral("0"),
        Binding<QString>{[f] { return f->preRate(); }, [f](const QString& v) { f->setPreRate(v); }},
        currencySymbol() + QStringLiteral("/h"), 130);
    preRateRow_ = new SheetRow(QStringLiteral("Rate"));
    preRateRow_->addWidget(preRateField_);
    preRateRow_->addStretch();
    pre_.fields->layout()->addWidget(preRateRow_);
    scaffold_->addSection(pre_.card);

    // Filming with its shoot dates.
    film_ = makePhaseCard(
        QStringLiteral("Filming"), QString(), [f] { return f->filmOn(); }, [f](bool v) { f->setFilmOn(v); });
    auto* filmCol = static_cast<QVBoxLayout*>(film_.fields->layout());
    pickDay_ = new AppDateField(
        Binding<double>{[f] { return f->pickDay(); }, [f](const double& v) { f->setPickDay(v); }}, 150);
    // The button only calls the form. The new row appears when syncShootRows() compares the form's
    // days with the rows on show.
    addDay_ = new SheetTextButton(QStringLiteral("+ Add day"), KitFont::font(12.5, QFont::DemiBold),
                                  Theme::pause, [f] { f->addShootDay(); });
    addDay_->setToolTip(QStringLiteral("Keep this day and move on to the next one"));
    auto* datesRow = new SheetRow(QStringLiteral("Shoot dates"));
    datesRow->addWidget(pickDay_);
    datesRow->addWidget(addDay_);
    datesRow->addStretch();
    filmCol->addWidget(datesRow);
    shootList_ = new QScrollArea;
    // A fixed height makes a long list of days scroll instead of making the sheet taller with
    // every day added.
    shootList_->setFixedHeight(108);
    shootList_->setWidgetResizable(true);
    shootList_->setFrameShape(QFrame::NoFrame);
    shootList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* listFill = new FillBox(9, [] { return QColor(0, 0, 0, 41); });
    shootColumn_ = new QVBoxLayout(listFill);
    shootColumn_->setContentsMargins(5, 5, 5, 5);
    shootColumn_->setSpacing(5);
    emptyShoot_ = new WrapText(
        QStringLiteral("No dates: the days are only quoted, and nothing is logged on the calendar."),
        KitFont::font(11), Theme::dim, 380);
    emptyShoot_->setContentsMargins(0, 4, 0, 4);
    shootColumn_->addWidget(emptyShoot_);
    // Takes up the spare height, so that a few rows stay together at the top of the list instead
    // of spreading out.
    shootColumn_->addStretch(1);
    shootList_->setWidget(listFill);
    // QScrollArea::setWidget() turns on the widget's automatic background, so it has to be
    // switched off after that call. Otherwise an opaque background would be painted behind the
    // translucent fill.
    shootList_->viewport()->setAutoFillBackground(false);
    listFill->setAutoFillBackground(false);
    filmCol->addWidget(shootList_);
    shootProblem_ = new WrapText(QString(), KitFont::font(11), Theme::negative, 420);
    shootProblem_->setVisible(false);
    filmCol->addWidget(shootProblem_);
    filmRateField_ = new SheetField(
        QStringLiteral("0"),
        Binding<QString>{[f] { return f->filmRate(); }, [f](const QString& v) { f->setFilmRate(v); }},
        currencySymbol(), 104);
    // The unit sits in this switch and not in the rate field's suffix, which is just the currency
    // symbol, because the same rate field serves both days and hours.
    filmUnits_ = AppSegmented::make<bool>(
        {{true, currencySymbol() + QStringLiteral(" / day")},
         {false, currencySymbol() + QStringLiteral(" / h")}},
        Binding<bool>{[f] { return f->filmByDay(); }, [f](const bool& v) { f->setFilmByDay(v); }});
    auto* filmRateRow = new SheetRow(QStringLiteral("Rate"));
    filmRateRow->addWidget(filmRateField_);
    filmRateRow->addWidget(filmUnits_);
    filmRateRow->addStretch();
    filmCol->addWidget(filmRateRow);
    scaffold_->addSection(film_.card);

    // Quote summary.
    auto* summary = SheetParts::hbox(8);
    summary->setContentsMargins(4, 0, 4, 0);
    summaryLabel_ = new Eyebrow(QStringLiteral("Quote"));
    summaryValue_ = new KitLabel(QString(), KitFont::font(20, QFont::Bold), Theme::muted);
    summary->addWidget(summaryLabel_, 0, Qt::AlignVCenter);
    summary->addStretch(1);
    summary->addWidget(summaryValue_, 0, Qt::AlignVCenter);
    QWidget* summaryBox = SheetParts::boxed(summary);
    summaryBox->setToolTip(
        QStringLiteral("Fixed quote: the bar turns red when the value of your logged time "
                       "passes the price. Variable: nothing can turn red."));
    scaffold_->addSection(summaryBox);

    // The same amount check goes on all four money fields; the name field is free text and doesn't
    // get it.
    for (SheetField* field : {priceField_, rateField_, preRateField_, filmRateField_})
        field->setCheck(SheetParts::amountCheck());

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold_);
    // Comes last because sync() uses nearly all the widgets without testing them for null; only
    // the name card is allowed to be missing.
    SheetParts::syncOn(f, this, [this] { sync(); });
}

// Makes the frame the three phases share: a head with switch, title and hint above an empty column
// that the caller fills. The returned struct only holds pointers, which sync() uses later; the
// widgets belong to the card once they are added to it.
ProjectDetailsSheet::PhaseCard ProjectDetailsSheet::makePhaseCard(const QString& title, const QString& hint,
                                                                  std::function<bool()> get,
                                                                  std::function<void(bool)> set) {
    PhaseCard c;
    c.card = new SheetCard();
    auto* head = SheetParts::hbox(9);
    // The setter is captured by value, since the switch calls it long after this function has
    // returned.
    c.toggle = new SheetSwitch(Binding<bool>{get, [set](const bool& v) { set(v); }});
    c.title = new KitLabel(title, KitFont::font(13.5, QFont::Bold), Theme::text);
    c.hint = new KitLabel(hint, KitFont::font(11), Theme::dim);
    head->addWidget(c.toggle, 0, Qt::AlignVCenter);
    head->addWidget(c.title, 0, Qt::AlignVCenter);
    head->addWidget(c.hint, 1, Qt::AlignVCenter);
    c.card->addLayout(head);
    // The phase's rows get a widget of their own so that sync() can fade them in one go while the
    // head with the switch stays as it is.
    c.fields = new QWidget;
    auto* col = new QVBoxLayout(c.fields);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    c.card->addWidget(c.fields);
    return c;
}

// Builds two cards for the two states of a project whose client has a retainer: covered by it, or
// billed separately. Their client-dependent texts are left to syncRetainer().
void ProjectDetailsSheet::buildRetainerCard() {
    BudgetForm* f = form_;
    retainerCard_ = new SheetCard(std::nullopt, Theme::positive());
    // Both switches share this binding, so they can't hold different values. Turning on the one in
    // the covered card hides that card and shows the other, where the second switch turns it back.
    Binding<bool> separate{[f] { return f->billSeparately(); },
                           [f](const bool& v) { f->setBillSeparately(v); }};

    coveredPart_ = new QWidget;
    auto* covered = new QVBoxLayout(coveredPart_);
    covered->setContentsMargins(0, 0, 0, 0);
    covered->setSpacing(8);
    coveredTitle_ =
        SheetParts::addCoveredHead(covered,
                                   QStringLiteral("No rates needed: this project's time counts towards "
                                                  "the retainer, and the fee is what you earn."),
                                   410);
    auto* bottom = SheetParts::hbox(9);
    coveredSwitch_ = new SheetSwitch(separate);
    bottom->addWidget(coveredSwitch_, 0, Qt::AlignVCenter);
    bottom->addWidget(
        new KitLabel(QStringLiteral("Bill this project separately"), KitFont::font(13), Theme::text), 0,
        Qt::AlignVCenter);
    bottom->addWidget(new KitLabel(QStringLiteral("your rates come back"), KitFont::font(11), Theme::dim), 1,
                      Qt::AlignVCenter);
    covered->addLayout(bottom);
    retainerCard_->addWidget(coveredPart_);

    auto* sep = SheetParts::hbox(9);
    separateSwitch_ = new SheetSwitch(separate);
    sep->addWidget(separateSwitch_, 0, Qt::AlignVCenter);
    sep->addWidget(
        new KitLabel(QStringLiteral("Billed separately"), KitFont::font(13.5, QFont::Bold), preColour), 0,
        Qt::AlignVCenter);
    separateNote_ = new KitLabel(QString(), KitFont::font(11), Theme::dim);
    sep->addWidget(separateNote_, 1, Qt::AlignVCenter);
    separatePart_ = SheetParts::boxed(sep);
    separateCard_ = new SheetCard(std::nullopt, preColour());
    separateCard_->addWidget(separatePart_);
}

// Shows the covered card, the separate card or neither, depending on the client's retainer and the
// form's setting.
void ProjectDetailsSheet::syncRetainer() {
    const std::optional<Client> client = form_->retainerClient();
    const bool separate = form_->billSeparately();
    retainerCard_->setVisible(client && !separate);
    separateCard_->setVisible(client && separate);
    // Without a retainer client both cards are already hidden by now, and the lines below would
    // read an empty optional.
    if (!client) return;
    coveredTitle_->setText(QStringLiteral("Covered by the ") + client->name + QStringLiteral(" retainer"));
    separateNote_->setText(QStringLiteral("outside the ") + client->name + QStringLiteral(" retainer"));
    coveredSwitch_->sync();
    separateSwitch_->sync();
}

// Brings the whole sheet in line with the form. It can run after any change, so it sets values
// outright instead of working out what changed, except where a rebuild costs more, as with the
// header's dot. New widgets that depend on the form need their refresh here.
void ProjectDetailsSheet::sync() {
    BudgetForm* f = form_;
    header_->setTitle(f->isCreating ? f->trimmedName() : f->project);
    // The header rebuilds its chips on every new dot: only when the colour changed.
    const QColor dot = ProjectColors::colorAt(f->colorIndex());
    if (dot != shownDot_) {
        shownDot_ = dot;
        header_->setDot(dot);
    }
    header_->setTags({clientName(*f)});
    footer_->setPrimaryEnabled(f->canSave());

    if (nameCard_) {
        nameField_->sync();
        // Tests the trimmed name, the same one the header shows. The hint label does double duty:
        // a problem in the warning colour, or the standing advice when there is none, so text and
        // colour have to be set in both branches.
        const Names::Problem problem = f->inUse.problem(f->trimmedName());
        if (problem != Names::Problem::none) {
            SheetParts::setText(nameHint_, Names::problemText(problem));
            nameHint_->setColor(Theme::negative);
        } else {
            SheetParts::setText(nameHint_, QStringLiteral("To keep editing in this project later, give the "
                                                          "Resolve project exactly this name."));
            nameHint_->setColor(Theme::dim);
        }
    }

    syncRetainer();
    // True when rates have no place in the sheet. The rate widgets are then hidden altogether,
    // unlike the rows of a phase that is off, which are only faded.
    const bool hide = f->hideRates();

    quoteModes_->update();
    priceField_->sync();
    priceHint_->setText(f->quoteMode() == 1 ? QStringLiteral("for the whole project")
                                            : QStringLiteral("no price: you invoice the hours you log"));
    SheetParts::fade(priceRow_, f->quoteMode() == 1);

    // Id 0 stands for no client and comes first. The list is built again on each sync, so a client
    // added to the form while the sheet is open turns up in the picker.
    SheetPicker::Items items{{0, QStringLiteral("No client")}};
    for (const Client& c : f->clients()) items.emplace_back(c.id, c.name);
    clientPicker_->sync(items);
    // The ring is drawn by the row and not by the buttons, so repainting the row is what moves it
    // to the newly chosen circle.
    colourDots_->update();

    // Refreshes the parts that work alike in the three phases: the switch, the title's colour and
    // the fading of the fields.
    auto phase = [](PhaseCard& c, bool on) {
        c.toggle->sync();
        c.title->setColor(on ? Theme::text : Theme::muted);
        SheetParts::fade(c.fields, on);
    };
    phase(post_, f->postOn());
    phase(pre_, f->preOn());
    phase(film_, f->filmOn());
    // Only filming has a hint that changes, because its rate can be per day or per hour.
    film_.hint->setText(f->filmByDay() ? QStringLiteral("Each shoot date counts as 1 day")
                                       : QStringLiteral("Billed per hour on set"));

    rateRow_->setVisible(!hide);
    rateField_->sync();
    rounding_->update();
    roundSteps_->update();
    SheetParts::fade(stepRow_, f->roundChoice() == 1);
    preRateRow_->setVisible(!hide);
    preRateField_->sync();
    pickDay_->update();
    filmRateField_->setVisible(!hide);
    filmRateField_->sync();
    filmUnits_->update();
    syncShootRows();

    summaryLabel_->setText(f->quoteMode() == 1 ? QStringLiteral("Fixed quote") : QStringLiteral("Quote"));
    // Tested before the quote mode, so hidden rates show "Retainer" even when a fixed price is
    // filled in. After that a fixed quote with a price value of 1500 shows that amount, one of 0
    // shows "No price yet", and a variable quote never shows an amount.
    if (hide) {
        summaryValue_->setText(QStringLiteral("Retainer"));
        summaryValue_->setColor(Theme::positive);
    } else if (f->quoteMode() == 1) {
        const bool priced = f->priceValue() > 0;
        summaryValue_->setText(priced ? money(f->priceValue()) : QStringLiteral("No price yet"));
        summaryValue_->setColor(priced ? Theme::text : Theme::muted);
    } else {
        summaryValue_->setText(QStringLiteral("Variable"));
        summaryValue_->setColor(Theme::muted);
    }
    update();
    // Rows may just have been shown or hidden. Activating the layout first makes sizeHint() count
    // them; otherwise the comparison below could use the old size.
    if (layout()) layout()->activate();
    // Only announces that another size would fit; the sheet doesn't resize itself here. When the
    // size already fits, nothing is emitted.
    if (sizeHint() != size()) emit fittingSizeChanged();
}

// Makes the widgets for one shoot day. The row is bound to the day's id and not to its position,
// so it keeps to its own day when others are added, removed or reordered.
ProjectDetailsSheet::ShootRowView ProjectDetailsSheet::makeShootRow(const QUuid& id) {
    BudgetForm* f = form_;
    // Searches the form again at each call and returns a copy, as a kept pointer or reference
    // could go stale when the list changes. If the day is gone, the bindings below read 0.0
    // instead of failing.
    auto find = [f, id]() -> std::optional<BudgetForm::ShootDay> {
        for (const BudgetForm::ShootDay& d : f->shootDays())
            if (d.id == id) return d;
        return std::nullopt;
    };
    ShootRowView v =
        SheetParts::makeDayRow(Binding<double>{[find] { return find() ? find()->day : 0.0; },
                                               [f, id](const double& d) { f->setShootDay(id, d); }},
                               Binding<double>{[find] { return find() ? find()->from : 0.0; },
                                               [f, id](const double& t) { f->setShootTime(id, true, t); }},
                               Binding<double>{[find] { return find() ? find()->to : 0.0; },
                                               [f, id](const double& t) { f->setShootTime(id, false, t); }},
                               [f, id] { f->removeShootDay(id); }, {112, std::nullopt, 66, 7, 20});
    v.chip->setToolTip(QStringLiteral("What this day is charged as"));
    return v;
}

// Matches the rows to the form's days by id, then refreshes their contents. Rows come from
// makeShootRow() when an id has none yet.
void ProjectDetailsSheet::syncShootRows() {
    const std::vector<BudgetForm::ShootDay>& days = form_->shootDays();
    std::vector<QUuid> ids;
    for (const BudgetForm::ShootDay& d : days) ids.push_back(d.id);
    SheetParts::reconcile<QUuid, ShootRowView>(rows_, shootColumn_, ids,
                                               [this](const QUuid& id) { return makeShootRow(id); });
    for (const BudgetForm::ShootDay& d : days) {
        // at() throws for an unknown id, so this loop relies on the reconcile call above having
        // put a row in rows_ for each day.
        ShootRowView& v = rows_.at(d.id);
        v.day->update();
        v.from->sync();
        v.to->sync();
        // The chip shows what the day is charged as in days, which means nothing when filming is
        // billed per hour.
        v.chip->setVisible(form_->filmByDay());
        v.chip->setText(fmtBilledDays(form_->billedDays(d)));
        // A day with a segmentID has logged time behind it, so the help text warns that removing
        // the day deletes that too.
        v.remove->setHelp(d.segmentID ? QStringLiteral("Remove this day \u2013 it deletes the logged time")
                                      : QStringLiteral("Remove this day"));
    }
    emptyShoot_->setVisible(days.empty());
    // An empty text means no problem, and the label is then hidden so that it takes no room
    // between the list and the rate.
    SheetParts::setText(shootProblem_, form_->shootProblem());
    shootProblem_->setVisible(!form_->shootProblem().isEmpty());
}
