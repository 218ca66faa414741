/*
 * Lays out the "Welcome back" sheet and connects it to its form and answers. The constructor reads
 * the figures from the form once, so the labels do not follow later changes, while the note field
 * reads and writes the form through a binding. The three callbacks go straight to the buttons:
 * Count as Admin to a custom-painted chip, Discard and Keep to the footer that holds the chip. The
 * view decides nothing about what an answer does.
 */
#include "app/away_view.h"

#include "app/away_form.h"
#include "foundation/durations.h"
#include "foundation/project_colors.h"
#include "foundation/theme.h"
#include "ui/kit/binding.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/pointer_cursor.h"
#include "ui/kit/sheet_card.h"
#include "ui/kit/sheet_field.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_row.h"
#include "ui/kit/sheet_scaffold.h"
#include "ui/sheets/sheet_parts.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {

// Shared by sizeHint and drawButton, so the width that is measured belongs to the text that is
// drawn.
QFont adminFont() { return KitFont::font(13, QFont::DemiBold); }

// The card's content is 380 wide (the sheet's 440 less the paddings): texts hint the height
// they take at that width, so the sheet is not sized for a narrower guess.
constexpr int textWidth = 380;

}  // namespace

// With both size policies fixed, the button keeps the width from sizeHint and a height of 32
// whatever room the footer has.
AwayAdminButton::AwayAdminButton(std::function<void()> action, QWidget* parent)
    : PressStyle(150, 4, parent) {
    setAction(std::move(action));
    setFixedHeight(32);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pointer(this, true);
}

QString AwayAdminButton::title() const { return QStringLiteral("Count as Admin"); }

QSize AwayAdminButton::sizeHint() const {
    // The 24 is the 12 of side padding that drawButton takes off at each end, so both must change
    // together. Rounding up keeps a fractional text width from being cut: 101.3 + 24 becomes 126.
    return QSize(int(std::ceil(QFontMetricsF(adminFont()).horizontalAdvance(title()) + 24)), 32);
}

void AwayAdminButton::drawButton(QPainter& p, const QRectF& frame) {
    // Painted from back to front: the fill, the edge over it, then the text. Fill and edge need
    // the same radius of 9 to follow one outline.
    p.fillPath(KitPaint::continuousRect(frame, 9), Theme::chip());
    KitPaint::strokeInside(p, frame, 9, KitPaint::chipEdge(), 1);
    p.setFont(adminFont());
    p.setPen(Theme::text());
    p.drawText(frame.adjusted(12, 0, -12, 0), Qt::AlignCenter, title());
}

// The form must not be null here, as its figures are read directly. Only later access goes through
// the weak form_.
AwayPromptView::AwayPromptView(AwayForm* form, std::function<void()> onDiscard,
                               std::function<void()> onKeep, std::function<void()> onAdmin,
                               QWidget* parent)
    : QWidget(parent), form_(form) {
    const QString start = clockText(form->start);

    // timeRange() reads form_, which works at this point because the initialiser list has already
    // set it.
    header_ = new SheetHeader(QStringLiteral("Welcome back"),
                              QStringLiteral("You were away for ") + fmtHM(form->seconds()),
                              ProjectColors::color(form->project), {form->project, timeRange()});

    auto* card = new SheetCard(std::nullopt, std::nullopt, 0);
    card->addWidget(new WrapText(QStringLiteral("This time isn't counted unless you keep it."),
                                 KitFont::font(12.5), Theme::muted, textWidth));

    auto* figures = new QHBoxLayout;
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(7);
    counted_ = new KitLabel(fmtHMFigure(form->counted),
                            KitFont::font(15, QFont::Bold, KitFont::Design::monospaced), Theme::text);
    caption_ = new KitLabel(QStringLiteral("counted today, up to ") + start, KitFont::font(11.5),
                            Theme::muted);
    away_ = new KitLabel(QStringLiteral("+ ") + fmtHM(form->seconds()) + QStringLiteral("?"),
                         KitFont::font(12, QFont::DemiBold), Theme::pause);
    figures->addWidget(counted_, 0, Qt::AlignVCenter);
    figures->addWidget(caption_, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which pushes the "+ …?" figure to the right edge and
    // keeps the counted figure and its caption together on the left.
    figures->addStretch(1);
    figures->addWidget(away_, 0, Qt::AlignVCenter);
    card->addLayout(figures);

    explanation_ = new WrapText(
        QStringLiteral("Counting stopped the moment you stopped typing, so Discard leaves today at ") +
            fmtHMFigure(form->counted) + QStringLiteral(" \u2014 it has nothing to take off."),
        KitFont::font(10.5), Theme::dim, textWidth);
    card->addWidget(explanation_);

    // The field may still call the binding after the form is destroyed. Reading then gives an
    // empty note, and typed text is dropped.
    QPointer<AwayForm> weakForm(form);
    Binding<QString> noteBinding{
        [weakForm] { return weakForm ? weakForm->note() : QString(); },
        [weakForm](const QString& text) {
            if (weakForm) weakForm->setNote(text);
        }};
    note_ = new SheetField(QStringLiteral("e.g. Phone call with the client"), noteBinding);
    card->addWidget(new SheetRow(QStringLiteral("Note"), note_));
    card->addWidget(new WrapText(QStringLiteral("The note is saved when you count it as Admin."),
                                 KitFont::font(10.5), Theme::dim, textWidth));

    // The button is made before the footer because the footer takes it as a constructor argument.
    admin_ = new AwayAdminButton(std::move(onAdmin));
    footer_ = new SheetFooter(QStringLiteral("Discard"),
                              QStringLiteral("Keep as ") + rawValue(form->category), true, admin_,
                              true, false, std::move(onDiscard), std::move(onKeep));

    auto* scaffold = new SheetScaffold(440, header_, footer_, {card});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scaffold);
}

QSize AwayPromptView::sizeHint() const {
    // Only the height is replaced, by what the layout needs at the hinted width. Without a layout,
    // or with one whose height does not depend on its width, the base hint stands.
    QSize size = QWidget::sizeHint();
    if (QLayout* l = layout(); l && l->hasHeightForWidth()) size.setHeight(l->totalHeightForWidth(size.width()));
    return size;
}

QString AwayPromptView::timeRange() const {
    // Once the form is destroyed the range is an empty string.
    if (!form_) return {};
    return clockText(form_->start) + QStringLiteral("\u2013") + clockText(form_->end);
}

QString AwayPromptView::explanation() const {
    // The cast is unchecked: explanation_ must keep pointing to a widget derived from QLabel. A
    // null pointer stays null and gives an empty text.
    auto* label = static_cast<QLabel*>(explanation_);
    return label ? label->text() : QString();
}
