/*
 * Lays out the sheet for adding or changing a client as three cards, for the client, its retainer
 * and its projects, and keeps them in step with a RetainerForm. The form holds the values; the
 * controls reach it through getter and setter pairs that capture its raw pointer, so the form must
 * outlive their use. The constructor builds the widgets once, then registers sync, which brings
 * the form's state back into texts, units, fades and buttons. sync also swaps the editor for the
 * logo framing view and emits fittingSizeChanged when the size hint moves.
 */
#include "ui/clients/client_edit_view.h"

#include "foundation/client_logos.h"
#include "foundation/durations.h"
#include "foundation/logo_store.h"
#include "foundation/money.h"
#include "foundation/names.h"
#include "foundation/project_colors.h"
#include "foundation/shoot_rules.h"
#include "foundation/theme.h"
#include "ui/clients/logo_framing.h"
#include "ui/clients/retainer_form.h"
#include "ui/clients/symbol_label.h"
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
#include "ui/sheets/budget_form.h"
#include "ui/sheets/sheet_parts.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>

namespace {

// The header's badge: the logo as edited, else the typed name's initials ("?" while empty).
class EditedBadge : public QWidget {
public:
    explicit EditedBadge(RetainerForm* form) : form_(form) {
        setFixedSize(44, 44);
        // The badge repaints on the form's own signal and reads name and logo while painting, so
        // it keeps no copy that could go stale. With the badge as the receiver, Qt drops the
        // connection when the badge is destroyed.
        connect(form, &RetainerForm::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The tidied name only decides whether there is a name at all; the badge is drawn from the
        // name as typed.
        const QString name = Names::tidy(form_->name()).isEmpty() ? QStringLiteral("?") : form_->name();
        ClientLogos::drawBadge(p, QRectF(rect()), name, std::nullopt, form_->logo(), 12);
    }

private:
    RetainerForm* form_;
};

// A 7 × 7 dot in a project's colour.
class ProjectDot : public QWidget {
public:
    explicit ProjectDot(const QString& project) : project_(project) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ProjectColors::color(project_));
        p.drawEllipse(QRectF(rect()));
    }

private:
    QString project_;
};

KitLabel* caption(const QString& text) { return new KitLabel(text, KitFont::font(11), Theme::dim); }

}  // namespace

ClientEditView::ClientEditView(RetainerForm* form, std::function<void()> onSave, std::function<void()> onCancel,
                               std::optional<std::function<void()>> onDelete, QWidget* parent)
    : QWidget(parent), form_(form) {
    RetainerForm* f = form;
    // Read once, as it only picks the wording of the footer's main button. The header's "New
    // client" is a starting text that sync replaces.
    const bool isNew = !f->clientID;
    headerBadge_ = new EditedBadge(f);
    header_ = new SheetHeader(QStringLiteral("Client"), QStringLiteral("New client"), std::nullopt, {}, headerBadge_);
    // The button is made only when the caller passes onDelete. The footer below is given delete_
    // and a flag for whether it is null, so this must come first.
    if (onDelete)
        delete_ = new SheetTextButton(QStringLiteral("Delete client\u2026"), KitFont::font(13), Theme::negative,
                                      *onDelete);
    footer_ = new SheetFooter(QStringLiteral("Cancel"),
                              isNew ? QStringLiteral("Add client") : QStringLiteral("Save changes"), f->canSave(),
                              delete_, true, delete_ != nullptr, std::move(onCancel), std::move(onSave));
    auto* scaffold = new SheetScaffold(480, header_, footer_);

    // ---- Client
    auto* client = new SheetCard(QStringLiteral("Client"));
    name_ = new SheetField(QStringLiteral("Client name"),
                           Binding<QString>{[f] { return f->name(); }, [f](const QString& v) { f->setName(v); }});
    auto* nameRow = new SheetRow(QStringLiteral("Name"));
    nameRow->addWidget(name_, 1);
    client->addWidget(nameRow);

    rate_ = new SheetField(QStringLiteral("none"),
                           Binding<QString>{[f] { return f->rate(); }, [f](const QString& v) { f->setRate(v); }},
                           currencySymbol() + QStringLiteral("/h"), 150);
    auto* rateRow = new SheetRow(QStringLiteral("Default rate"));
    rateRow->addWidget(rate_);
    rateRow->addWidget(caption(QStringLiteral("for new projects")));
    rateRow->addStretch();
    client->addWidget(rateRow);

    dayHours_ = new SheetField(BudgetForm::text(ShootRules::defaultDayHours),
                               Binding<QString>{[f] { return f->dayHours(); },
                                                [f](const QString& v) { f->setDayHours(v); }},
                               QStringLiteral("hours"), 150);
    auto* dayRow = new SheetRow(QStringLiteral("A shoot day is"));
    // The label is a little wider than its column: it shrinks rather than losing its end.
    dayRow->label()->setMinimumScale(0.8);
    dayRow->label()->setElide(Qt::ElideNone);
    dayRow->addWidget(dayHours_);
    dayRow->addWidget(caption(QStringLiteral("a project can set its own")));
    dayRow->addStretch();
    client->addWidget(dayRow);

    longSwitch_ = new SheetSwitch(Binding<bool>{[f] { return f->longDays(); }, [f](const bool& v) { f->setLongDays(v); }});
    // Two lines of text go into the row as one widget. setLayout hands the layout and both labels
    // to longBox, which then owns them.
    auto* longText = new QVBoxLayout;
    longText->setContentsMargins(0, 0, 0, 0);
    longText->setSpacing(1);
    longText->addWidget(new KitLabel(QStringLiteral("A longer day counts for more"), KitFont::font(13), Theme::text));
    // Starts empty, like the logo hint, the days caption and the retainer summary; sync writes the
    // text, because it depends on the form.
    example_ = caption(QString());
    longText->addWidget(example_);
    auto* longBox = new QWidget;
    longBox->setLayout(longText);
    auto* longRow = new SheetRow(QString());
    longRow->addWidget(longSwitch_);
    longRow->addWidget(longBox);
    longRow->addStretch();
    client->addWidget(longRow);

    drop_ = new LogoDropSpot(f);
    auto* logoButtons = new QHBoxLayout;
    logoButtons->setContentsMargins(0, 0, 0, 0);
    logoButtons->setSpacing(12);
    logoButtons->addWidget(new SheetTextButton(QStringLiteral("Choose logo\u2026"), KitFont::font(12.5, QFont::DemiBold),
                                               Theme::pause, [f] { f->chooseLogo(); }));
    // This button and Remove are kept as members because sync fades them by the state of the logo;
    // "Choose logo" is never faded, so no pointer to it is kept.
    reframe_ = new SheetTextButton(QStringLiteral("Reframe\u2026"), KitFont::font(12.5), Theme::muted,
                                   [f] { f->reframe(); });
    remove_ = new SheetTextButton(QStringLiteral("Remove"), KitFont::font(12.5), Theme::muted, [f] { f->removeLogo(); });
    logoButtons->addWidget(reframe_);
    logoButtons->addWidget(remove_);
    logoButtons->addStretch();
    hint_ = new KitLabel(QString(), KitFont::font(10.5), Theme::dim);
    hint_->setMinimumScale(0.8);
    auto* logoText = new QVBoxLayout;
    logoText->setContentsMargins(0, 0, 0, 0);
    logoText->setSpacing(3);
    logoText->addLayout(logoButtons);
    logoText->addWidget(hint_);
    auto* logoBox = new QWidget;
    logoBox->setLayout(logoText);
    auto* logoRow = new SheetRow(QStringLiteral("Logo"));
    logoRow->addWidget(drop_);
    logoRow->addWidget(logoBox);
    logoRow->addStretch();
    client->addWidget(logoRow);
    scaffold->addSection(client);

    // ---- Retainer
    auto* retainer = new SheetCard(QStringLiteral("Retainer"));
    onSwitch_ = new SheetSwitch(Binding<bool>{[f] { return f->on(); }, [f](const bool& v) { f->setOn(v); }});
    auto* onRow = new QHBoxLayout;
    onRow->setContentsMargins(0, 0, 0, 0);
    onRow->setSpacing(9);
    onRow->addWidget(onSwitch_);
    onRow->addWidget(new KitLabel(QStringLiteral("This client is on a retainer"), KitFont::font(13.5, QFont::Bold),
                                  Theme::text));
    onRow->addStretch();
    retainer->addLayout(onRow);

    // All rows below the switch sit in one widget, so that sync can fade them together when the
    // retainer is off. A new retainer row belongs in this layout, not directly in the card.
    retainerRows_ = new QWidget;
    auto* rows = new QVBoxLayout(retainerRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    fee_ = new SheetField(QStringLiteral("0"),
                          Binding<QString>{[f] { return f->fee(); }, [f](const QString& v) { f->setFee(v); }},
                          currencySymbol() + QStringLiteral(" / month"), 170);
    auto* feeRow = new SheetRow(QStringLiteral("Monthly fee"));
    feeRow->addWidget(fee_);
    feeRow->addStretch();
    rows->addWidget(feeRow);
    // true means days over the whole period, false means hours per month. The choice also decides
    // the units that sync puts on the amount and on the time already used.
    allowance_ = AppSegmented::make<bool>(
        {{true, QStringLiteral("Days in the period")}, {false, QStringLiteral("Hours per month")}},
        Binding<bool>{[f] { return f->daysPerYear(); }, [f](const bool& v) { f->setDaysPerYear(v); }});
    auto* allowanceRow = new SheetRow(QStringLiteral("Allowance"));
    allowanceRow->addWidget(allowance_);
    allowanceRow->addStretch();
    rows->addWidget(allowanceRow);
    amount_ = new SheetField(QStringLiteral("0"),
                             Binding<QString>{[f] { return f->amount(); }, [f](const QString& v) { f->setAmount(v); }},
                             QStringLiteral("days"), 170);
    daysCaption_ = caption(QString());
    auto* amountRow = new SheetRow(QString());
    amountRow->addWidget(amount_);
    amountRow->addWidget(daysCaption_);
    amountRow->addStretch();
    rows->addWidget(amountRow);
    auto* start = new AppDateField(Binding<double>{[f] { return f->start(); }, [f](const double& v) { f->setStart(v); }});
    auto* end = new AppDateField(Binding<double>{[f] { return f->end(); }, [f](const double& v) { f->setEnd(v); }});
    // The members keep the two date fields so that sync can repaint them after the form's dates
    // change.
    startField_ = start;
    endField_ = end;
    auto* arrow = new SymbolLabel(QStringLiteral("arrow.right"), 10, Theme::dim);
    auto* runsRow = new SheetRow(QStringLiteral("Runs"));
    runsRow->addWidget(start);
    runsRow->addWidget(arrow);
    runsRow->addWidget(end);
    runsRow->addStretch();
    rows->addWidget(runsRow);
    used_ = new SheetField(QStringLiteral("optional"),
                           Binding<QString>{[f] { return f->usedBefore(); },
                                            [f](const QString& v) { f->setUsedBefore(v); }},
                           QStringLiteral("days"), 170);
    auto* usedRow = new SheetRow(QStringLiteral("Already used"));
    usedRow->addWidget(used_);
    usedRow->addStretch();
    rows->addWidget(usedRow);
    summary_ = new WrapText(QString(), KitFont::font(11.5, QFont::DemiBold), Theme::positive, 420);
    // The minimum height holds the space while the text is short or empty, and the top alignment
    // keeps its first line in place as the length changes.
    summary_->setMinimumHeight(30);
    summary_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    rows->addWidget(summary_);
    retainer->addWidget(retainerRows_);
    scaffold->addSection(retainer);
    // Set here because all four fields must exist first. The day length gets its own check below,
    // built with the form's upper limit for a day.
    for (SheetField* field : {rate_, fee_, amount_, used_}) field->setCheck(SheetParts::amountCheck());
    dayHours_->setCheck(SheetParts::amountCheck(RetainerForm::maxDayHours));

    // ---- Projects
    auto* projectsCard = new SheetCard(QStringLiteral("Projects"));
    auto* scroll = new QScrollArea;
    // The fixed height keeps a long project list from stretching the sheet; the list scrolls
    // inside it instead.
    scroll->setFixedHeight(96);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    projects_ = new QWidget;
    scroll->setWidget(projects_);
    // Must follow setWidget, which turns the widget's background filling on. Together with the
    // viewport's setting this lets the card show through behind the list.
    projects_->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    projectsCard->addWidget(scroll);
    scaffold->addSection(projectsCard);
    fillProjects();

    editor_ = scaffold;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(editor_);
    root_ = root;
    // Comes last, since sync touches nearly all the controls made above as well as root_ and
    // editor_.
    SheetParts::syncOn(f, this, [this] { sync(); });
}

// Runs once, from the constructor, so the list shows the projects the form held at that time. A
// second call would fail to install its layout, because projects_ would already have one;
// refilling means removing the old layout and rows first.
void ClientEditView::fillProjects() {
    auto* col = new QVBoxLayout(projects_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    if (form_->projects.empty()) {
        // An empty list reads differently for a stored client, which has no projects yet, and for
        // a new one, which cannot have been linked to any.
        col->addWidget(new KitLabel(form_->clientID ? QStringLiteral("No projects linked to this client yet.")
                                                    : QStringLiteral("Projects you link to this client show here."),
                                    KitFont::font(12), Theme::dim));
    }
    for (const auto& [project, seconds] : form_->projects) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(new ProjectDot(project));
        auto* nameLabel = new KitLabel(project, KitFont::font(12.5), Theme::text);
        // The name takes the spare width and is cut with an ellipsis when too long, which leaves
        // the time on the right readable.
        nameLabel->setElide(Qt::ElideRight);
        line->addWidget(nameLabel, 1);
        line->addSpacing(8);
        line->addWidget(new KitLabel(fmtHM(seconds), KitFont::font(12, QFont::DemiBold, KitFont::Design::monospaced),
                                     Theme::muted));
        col->addLayout(line);
    }
    // Takes up the height left over, so that a few rows stay at the top of the scroll area rather
    // than spreading out.
    col->addStretch(1);
}

// Carries state from the form to the widgets and sets no form values itself. It can run after any
// change, so each step must give the same result when nothing has changed.
void ClientEditView::sync() {
    RetainerForm* f = form_;
    header_->setTitle(f->name().isEmpty() ? QStringLiteral("New client") : f->name());
    QStringList tags;
    // The retainer tag wins over the project count, and a new client without a retainer gets no
    // tag. For a stored client, 1 gives "1 project" and 0 gives "0 projects".
    if (f->on()) {
        tags << QStringLiteral("Retainer");
    } else if (f->clientID) {
        const auto n = f->projects.size();
        tags << QString::number(n) + (n == 1 ? QStringLiteral(" project") : QStringLiteral(" projects"));
    }
    header_->setTags(tags);
    headerBadge_->update();
    name_->sync();
    rate_->sync();
    dayHours_->sync();
    longSwitch_->sync();
    example_->setText(f->longDays() ? f->longDaysExample() : QStringLiteral("Off: every shoot date is one day"));
    // Reframe depends on the original image and Remove on the logo itself, so the two can differ:
    // a logo without an original leaves Remove available while Reframe is faded.
    SheetParts::fade(reframe_, f->original.has_value(), 0.4);
    SheetParts::fade(remove_, f->logo().has_value(), 0.4);
    // Both branches set text and colour, so the error wording and its negative colour go away
    // together once the form clears the error.
    if (f->logoError()) {
        hint_->setText(QStringLiteral("Couldn't read that file. Try a PNG, JPG, SVG or PDF."));
        hint_->setColor(Theme::negative);
    } else {
        hint_->setText(QStringLiteral("PNG, JPG, SVG or PDF \u00B7 or drop it on the square"));
        hint_->setColor(Theme::dim);
    }
    drop_->update();
    onSwitch_->sync();
    SheetParts::fade(retainerRows_, f->on(), 0.35);
    fee_->sync();
    allowance_->update();
    amount_->sync();
    // Only the unit beside the field changes here; the number typed is not converted, so 10 days
    // becomes 10 hours / month when the allowance is switched.
    amount_->setUnit(f->daysPerYear() ? QStringLiteral("days") : QStringLiteral("hours / month"));
    daysCaption_->setText(f->daysPerYear() ? QStringLiteral("a day = 8 hours") : QString());
    startField_->update();
    endField_->update();
    used_->sync();
    used_->setUnit(f->daysPerYear() ? QStringLiteral("days") : QStringLiteral("hours this month"));
    // A retainer that can't be saved says why where its summary stands.
    const QString problem = f->retainerProblem();
    summary_->setText(problem.isEmpty() ? f->summary() : problem);
    summary_->setColor(problem.isEmpty() ? Theme::positive : Theme::negative);
    // Asked again on each sync, because the value given to the footer in the constructor holds
    // only for the form as it was opened.
    footer_->setPrimaryEnabled(f->canSave());

    // The framing sheet stands in for the editor while the form frames a logo.
    if (f->framing() && !framingView_) {
        framingView_ = new LogoFrameView(f);
        editor_->hide();
        root_->addWidget(framingView_);
    } else if (!f->framing() && framingView_) {
        root_->removeWidget(framingView_);
        // Deleted later, because this sync may have been set off from inside the framing view
        // itself. The pointer is cleared at once, so the next framing starts with a new view.
        framingView_->deleteLater();
        framingView_ = nullptr;
        editor_->show();
    }
    // Tags, captions and the framing sheet change the sheet's size: the panel follows.
    layout()->activate();
    if (sizeHint() != shownHint_) {
        // Stored before the signal goes out, so a sync started by a receiver compares against the
        // new size and does not emit again for the same change.
        shownHint_ = sizeHint();
        emit fittingSizeChanged();
    }
}
