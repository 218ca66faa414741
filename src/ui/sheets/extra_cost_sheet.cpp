/*
 * Lays out the sheet for one extra cost and binds its widgets to an ExtraForm that holds the
 * values. Edits travel from a field or tile through a setter lambda into the form. The constructor
 * hands sync() to SheetParts::syncOn together with the form, and sync() brings the widgets back in
 * line with the form's values. Rows for driving and for a plain amount are all built once, and
 * sync() shows the set that fits the chosen kind. Saving and cancelling are left to the two
 * callbacks given to the footer.
 */
#include "ui/sheets/extra_cost_sheet.h"

#include "foundation/money.h"
#include "foundation/project_colors.h"
#include "foundation/theme.h"
#include "store/extras.h"
#include "ui/kit/app_date_field.h"
#include "ui/kit/app_segmented.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/sheet_card.h"
#include "ui/kit/sheet_field.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_row.h"
#include "ui/kit/sheet_scaffold.h"
#include "ui/kit/symbols.h"
#include "ui/sheets/extra_form.h"
#include "ui/sheets/sheet_parts.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace {

// One kind tile: the kind's symbol on its tinted square above its label.
class KindTile : public QAbstractButton {
  public:
    // The tile keeps no selected state of its own: it asks the callback each time it paints.
    // Whoever changes the kind must therefore call update() on the tiles, as sync() does.
    KindTile(ExtraKind kind, std::function<bool()> selected, QWidget* parent = nullptr)
        : QAbstractButton(parent), kind_(kind), selected_(std::move(selected)) {
        setMinimumHeight(68);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setText(label(kind));
    }
    QSize sizeHint() const override { return QSize(72, 68); }

  protected:
    // QAbstractButton leaves painting to its subclass, so background, outline, symbol and label
    // are all drawn here.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = selected_();
        // The inset is half of the 1.5 wide selected outline, which keeps that stroke inside the
        // widget instead of being cut off at its edge.
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        QColor fill = on ? Theme::pause() : Theme::well();
        if (on) fill.setAlphaF(0.13);
        const QPainterPath path = KitPaint::continuousRect(r, 10);
        p.fillPath(path, fill);
        p.setPen(QPen(on ? Theme::pause() : Theme::border(), on ? 1.5 : 1));
        p.drawPath(path);
        const QColor c = color(kind_);
        QColor square = c;
        square.setAlphaF(0.16);
        // In a tile 68 high the square runs from 9.75 to 37.75 and the label from 43.75 to 59.75,
        // so both fit with room below.
        const QRectF icon(r.center().x() - 14, r.top() + 9, 28, 28);
        p.fillPath(KitPaint::continuousRect(icon, 8), square);
        // The local rectangle named icon hides the free function of the same name, hence the
        // leading colons.
        Symbols::draw(p, icon, ::icon(kind_), 13, c, true);
        QFont f = KitFont::font(11, QFont::DemiBold);
        p.setFont(f);
        p.setPen(on ? Theme::text() : Theme::muted());
        // A tile 72 wide leaves 66 pixels for the label; longer text is shortened with an
        // ellipsis.
        p.drawText(QRectF(r.left() + 2, icon.bottom() + 6, r.width() - 4, 16), Qt::AlignCenter,
                   QFontMetrics(f).elidedText(text(), Qt::ElideRight, int(r.width() - 4)));
    }

  private:
    ExtraKind kind_;
    std::function<bool()> selected_;
};

}  // namespace

// The lambdas below capture the form as a raw pointer, so the form has to live as long as the
// sheet's widgets can call them.
ExtraCostSheet::ExtraCostSheet(ExtraForm* form, std::function<void()> onSave, std::function<void()> onCancel,
                               QWidget* parent)
    : QWidget(parent), form_(form) {
    ExtraForm* f = form;
    // ExtraForm sets existingID to 0 when it was given no stored extra, which selects the "Add"
    // wording over the "Edit" wording.
    const bool isNew = f->existingID <= 0;
    header_ = new SheetHeader(isNew ? QStringLiteral("Add extra") : QStringLiteral("Edit extra"), f->project,
                              ProjectColors::color(f->project));
    // The enabled state passed here is just the starting one; sync() renews it from canSave().
    footer_ = new SheetFooter(QStringLiteral("Cancel"),
                              isNew ? QStringLiteral("Add extra") : QStringLiteral("Save changes"),
                              f->canSave(), nullptr, true, false, std::move(onCancel), std::move(onSave));
    auto* scaffold = new SheetScaffold(460, header_, footer_);

    auto* tileRow = new QHBoxLayout;
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(8);
    // tiles_ fills in the order of ExtraKinds::allCases. The kind is captured by value because the
    // loop variable is gone by the time a tile is clicked, and the equal stretch gives the tiles
    // equal shares of the row.
    for (ExtraKind kind : ExtraKinds::allCases) {
        auto* tile = new KindTile(kind, [f, kind] { return f->kind() == kind; });
        connect(tile, &QAbstractButton::clicked, this, [f, kind] { f->setKind(kind); });
        tiles_.push_back(tile);
        tileRow->addWidget(tile, 1);
    }
    auto* tiles = new QWidget;
    tiles->setLayout(tileRow);
    scaffold->addSection(tiles);

    auto* card = new SheetCard(std::nullopt, std::nullopt, 214);
    const QString unit = DistanceUnit::shortLabel();
    // The field exchanges text rather than a number with the form, so half-typed input survives
    // until ExtraForm parses it.
    distance_ = new SheetField(
        QStringLiteral("0"),
        Binding<QString>{[f] { return f->distance(); }, [f](const QString& v) { f->setDistance(v); }},
        unit + QStringLiteral(" one way"), 150);
    trip_ = AppSegmented::make<bool>(
        {{false, QStringLiteral("One way")}, {true, QStringLiteral("Return")}},
        Binding<bool>{[f] { return f->returnTrip(); }, [f](const bool& v) { f->setReturnTrip(v); }});
    distanceRow_ = new SheetRow(QStringLiteral("Distance"));
    distanceRow_->addWidget(distance_);
    distanceRow_->addWidget(trip_, 1);
    card->addWidget(distanceRow_);
    rate_ =
        new SheetField(QStringLiteral("0"),
                       Binding<QString>{[f] { return f->rate(); }, [f](const QString& v) { f->setRate(v); }},
                       currencySymbol() + QStringLiteral("/") + unit, 150);
    rateRow_ = new SheetRow(QStringLiteral("Rate"));
    rateRow_->addWidget(rate_);
    rateRow_->addWidget(new KitLabel(QStringLiteral("default in Settings"), KitFont::font(11), Theme::dim));
    rateRow_->addStretch();
    card->addWidget(rateRow_);
    // The amount is entered by hand for the other kinds. For driving this row is hidden, since the
    // form works the amount out.
    amount_ = new SheetField(
        QStringLiteral("0"),
        Binding<QString>{[f] { return f->amount(); }, [f](const QString& v) { f->setAmount(v); }},
        currencySymbol(), 150);
    amountRow_ = new SheetRow(QStringLiteral("Amount"));
    amountRow_->addWidget(amount_);
    amountRow_->addStretch();
    card->addWidget(amountRow_);
    note_ =
        new SheetField(placeholder(f->kind()),
                       Binding<QString>{[f] { return f->note(); }, [f](const QString& v) { f->setNote(v); }});
    auto* noteRow = new SheetRow(QStringLiteral("Description"));
    noteRow->addWidget(note_, 1);
    card->addWidget(noteRow);
    date_ =
        new AppDateField(Binding<double>{[f] { return f->date(); }, [f](const double& v) { f->setDate(v); }},
                         170, std::nullopt, QStringLiteral("d MMM yyyy"));
    // The sum turns to the negative colour as soon as the trip exceeds the cap, the same condition
    // that makes sync() show the problem in place of the amount.
    sum_ = new KitLabel(QString(), KitFont::font(13, QFont::DemiBold, KitFont::Design::monospaced),
                        [f] { return f->tripProblem().isEmpty() ? Theme::positive() : Theme::negative(); });
    auto* dateRow = new SheetRow(QStringLiteral("Date"));
    dateRow->addWidget(date_);
    dateRow->addWidget(sum_);
    dateRow->addStretch();
    card->addWidget(dateRow);
    // The stretch takes up the height left over when the driving rows are hidden, so the visible
    // rows stay together at the top.
    card->contentLayout()->addStretch(1);
    scaffold->addSection(card);
    // The three numeric fields share one check; the description is free text and gets none.
    for (SheetField* field : {distance_, rate_, amount_}) field->setCheck(SheetParts::amountCheck());

    auto* foot =
        new WrapText(QStringLiteral("Charged on top of the time. Shows in the project's cost, the client, "
                                    "Stats and the CSV."),
                     KitFont::font(10.5), Theme::dim, 420);
    foot->setContentsMargins(4, 0, 4, 0);
    scaffold->addSection(foot);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold);
    // This comes last because sync() uses the widget members without null checks, so they must all
    // be assigned before it can run.
    SheetParts::syncOn(f, this, [this] { sync(); });
}

// Reads the form and writes to the widgets, so it can be called again at any time after the
// constructor has finished.
void ExtraCostSheet::sync() {
    ExtraForm* f = form_;
    const bool driving = f->kind() == ExtraKind::driving;
    for (QWidget* t : tiles_) t->update();
    distanceRow_->setVisible(driving);
    rateRow_->setVisible(driving);
    amountRow_->setVisible(!driving);
    distance_->sync();
    rate_->sync();
    amount_->sync();
    note_->sync();
    // The example text depends on the kind, so the one set in the constructor goes stale when
    // another tile is chosen.
    note_->lineEdit()->setPlaceholderText(placeholder(f->kind()));
    trip_->update();
    date_->update();
    sum_->setVisible(driving);
    const double amount = f->drivingAmount();
    const QString over = f->tripProblem();
    // An amount over the cap shows the problem, a positive amount shows as a sum, and zero leaves
    // the label empty. A 25 unit return trip at 0.40 gives 50 × 0.40, shown as "= " and the money
    // text for 20.
    sum_->setText(!over.isEmpty() ? over : amount > 0 ? QStringLiteral("= ") + money(amount) : QString());
    sum_->update();
    sum_->setToolTip(f->sumText());
    footer_->setPrimaryEnabled(f->canSave());
}
