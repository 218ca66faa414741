#include "ui/kit/sheet_field.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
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
    // The layout holds the text alone; the unit or the reason is placed at the end by hand
    // (placeEnd), in the room the text leaves, and lets clicks through to the field.
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(10, 0, 10, 0);
    row_->setSpacing(0);
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setFont(KitFont::font(13));
    edit_->setPlaceholderText(placeholder);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    edit_->setMinimumWidth(0);
    edit_->setText(text_.value());
    row_->addWidget(edit_, 1);
    unitText_ = unit;
    unit_ = new KitLabel(unit, KitFont::font(12), &Theme::dim, this);
    unit_->setElide(Qt::ElideNone);
    unit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    unit_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) {
        text_.write(t);
        recheck();
        placeEnd();
    });
    applyPalette();
    placeEnd();
}

void SheetField::setCheck(Check check) {
    check_ = std::move(check);
    recheck();
}

void SheetField::recheck() {
    const QString problem = check_ ? check_(edit_->text()) : QString();
    if (problem == problem_) return;
    problem_ = problem;
    unit_->setText(problem_.isEmpty() ? unitText_ : problem_);
    unit_->setTextFont(KitFont::font(problem_.isEmpty() ? 12 : 11));
    unit_->setColor(problem_.isEmpty() ? std::function<QColor()>(&Theme::dim) : std::function<QColor()>(&Theme::negative));
    // The unit is never shortened; the reason gives way to the text.
    unit_->setElide(problem_.isEmpty() ? Qt::ElideNone : Qt::ElideRight);
    unit_->setMinimumScale(problem_.isEmpty() ? 1.0 : 0.8);
    setToolTip(problem_);
    placeEnd();
    update();
}

void SheetField::placeEnd() {
    const QRect inner = rect().adjusted(10, 0, -10, 0);
    const QSize natural = unit_->sizeHint();
    const int y = (height() - natural.height()) / 2;
    if (problem_.isEmpty()) {
        // The unit keeps its natural size and the text gives way to it.
        const bool shown = !unitText_.isEmpty();
        const int reserve = shown ? natural.width() + 6 : 0;
        if (row_->contentsMargins().right() != 10 + reserve) row_->setContentsMargins(10, 0, 10 + reserve, 0);
        unit_->setGeometry(inner.right() + 1 - natural.width(), y, natural.width(), natural.height());
        unit_->setVisible(shown);
        return;
    }
    // The text takes the whole width; the reason lies in what the text leaves, 6 pt after it.
    if (row_->contentsMargins().right() != 10) row_->setContentsMargins(10, 0, 10, 0);
    const QString typed = edit_->text().isEmpty() ? edit_->placeholderText() : edit_->text();
    // A frameless line edit draws its text 2 px in from its edge, its cursor 1 px wide after it.
    const double textEnd =
        inner.left() + 2 + edit_->textMargins().left() + edit_->fontMetrics().horizontalAdvance(typed) + 1;
    const int room = inner.right() + 1 - int(std::ceil(textEnd + 6));
    const int width = std::max(std::min(natural.width(), room), 0);
    // Too little room for a word: the red border and the tool tip still say it.
    const QFont smallest = [&] {
        QFont f = unit_->textFont();
        f.setPointSizeF(f.pointSizeF() * 0.8);
        return f;
    }();
    const bool shown = width >= 4 * QFontMetrics(smallest).averageCharWidth();
    unit_->setGeometry(inner.right() + 1 - width, y, width, natural.height());
    unit_->setVisible(shown);
}

void SheetField::sync() {
    const QString v = text_.value();
    if (edit_->text() == v) return;
    edit_->setText(v);
    recheck();
    placeEnd();
}

void SheetField::setUnit(const QString& unit) {
    unitText_ = unit;
    if (!problem_.isEmpty()) return;
    unit_->setText(unit);
    placeEnd();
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

void SheetField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeEnd();
}

void SheetField::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The padding and the unit belong to the field too: the cursor goes to the nearest place.
    edit_->setFocus(Qt::MouseFocusReason);
    QPoint at = edit_->mapFrom(this, event->position().toPoint());
    at.setX(std::clamp(at.x(), 0, std::max(edit_->width() - 1, 0)));
    at.setY(edit_->height() / 2);
    edit_->deselect();
    edit_->setCursorPosition(edit_->cursorPositionAt(at));
    event->accept();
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
