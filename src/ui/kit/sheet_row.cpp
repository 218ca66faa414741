/*
 * Sets a label in a fixed slot at the start of a row, so that contents line up from one row to the
 * next; widgets and stretches added later follow in call order.
 */
#include "ui/kit/sheet_row.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"

#include <QBoxLayout>

SheetRow::SheetRow(const QString& label, QWidget* content, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(30);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(10);
    label_ = new KitLabel(label, KitFont::font(13), &Theme::muted, this);
    label_->setFixedWidth(86);
    row_->addWidget(label_, 0, Qt::AlignVCenter);
    // Content given here takes the spare width, while addWidget's default stretch is 0.
    if (content) addWidget(content, 1);
}

void SheetRow::addWidget(QWidget* widget, int stretch) { row_->addWidget(widget, stretch, Qt::AlignVCenter); }

void SheetRow::addStretch(int stretch) { row_->addStretch(stretch); }
