#include "ui/kit/sheet_field.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

SheetField::SheetField(const QString& placeholder, Binding<QString> text, const QString& unit,
                       std::optional<double> width, QWidget* parent)
    : QWidget(parent), text_(std::move(text)) {
    setFixedHeight(30);
    if (width) {
        setFixedWidth(int(std::lround(*width)));
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setFont(KitFont::font(13));
    edit_->setPlaceholderText(placeholder);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    edit_->setMinimumWidth(0);
    edit_->setText(text_.value());
    row->addWidget(edit_, 1);
    unitText_ = unit;
    unit_ = new KitLabel(unit, KitFont::font(12), &Theme::dim, this);
    unit_->setElide(Qt::ElideNone);
    unit_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    unit_->setVisible(!unit.isEmpty());
    row->addWidget(unit_, 0, Qt::AlignVCenter);
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) {
        text_.write(t);
        recheck();
    });
    applyPalette();
}

void SheetField::setCheck(Check check) {
    check_ = std::move(check);
    recheck();
}

void SheetField::recheck() {
    const QString problem = check_ ? check_(edit_->text()) : QString();
    if (problem == problem_) return;
    problem_ = problem;
    // The reason takes the unit's place, so the field keeps its size wherever it sits.
    const QString shown = problem_.isEmpty() ? unitText_ : problem_;
    unit_->setText(shown);
    unit_->setTextFont(KitFont::font(problem_.isEmpty() ? 12 : 11));
    unit_->setColor(problem_.isEmpty() ? std::function<QColor()>(&Theme::dim) : std::function<QColor()>(&Theme::negative));
    unit_->setVisible(!shown.isEmpty());
    update();
}

void SheetField::sync() {
    const QString v = text_.value();
    if (edit_->text() == v) return;
    edit_->setText(v);
    recheck();
}

void SheetField::setUnit(const QString& unit) {
    unitText_ = unit;
    if (!problem_.isEmpty()) return;
    unit_->setText(unit);
    unit_->setVisible(!unit.isEmpty());
}

void SheetField::applyPalette() {
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Theme::text());
    QColor ph = Theme::dim();
    pal.setColor(QPalette::PlaceholderText, ph);
    pal.setColor(QPalette::Highlight, KitPaint::faded(Theme::pause(), 0.45));
    pal.setColor(QPalette::HighlightedText, Theme::text());
    edit_->setPalette(pal);
    edit_->setAutoFillBackground(false);
}

void SheetField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyPalette();
    QWidget::changeEvent(event);
}

void SheetField::showEvent(QShowEvent* event) {
    sync();
    QWidget::showEvent(event);
}

void SheetField::paintEvent(QPaintEvent*) {
    // The owner may have changed the bound text (a prefill): show what the binding holds.
    sync();
    // Colours can change with the appearance between paints.
    if (edit_->palette().color(QPalette::Text) != Theme::text()) applyPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.fillPath(KitPaint::continuousRect(r, 8), Theme::well());
    KitPaint::strokeCentred(p, r.adjusted(0.5, 0.5, -0.5, -0.5), 8,
                            problem_.isEmpty() ? Theme::border() : Theme::negative(), 1.0);
}
