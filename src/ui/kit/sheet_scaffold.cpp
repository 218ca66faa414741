#include "ui/kit/sheet_scaffold.h"

#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/textured_background.h"

#include <QBoxLayout>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

SheetScaffold::SheetScaffold(double width, SheetHeader* header, SheetFooter* footer,
                             const std::vector<QWidget*>& sections, QWidget* parent)
    : QWidget(parent), header_(header), footer_(footer) {
    setFixedWidth(int(std::lround(width)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* headerBox = new QVBoxLayout();
    headerBox->setContentsMargins(20, 18, 20, 14);
    if (header_) headerBox->addWidget(header_);
    stack->addLayout(headerBox);
    content_ = new QVBoxLayout();
    content_->setContentsMargins(16, 0, 16, 16);
    content_->setSpacing(10);
    stack->addLayout(content_);
    if (footer_) stack->addWidget(footer_);
    for (QWidget* s : sections) addSection(s);
}

SheetScaffold::SheetScaffold(SheetHeader* header, SheetFooter* footer,
                             const std::vector<QWidget*>& sections, QWidget* parent)
    : SheetScaffold(440, header, footer, sections, parent) {}

void SheetScaffold::addSection(QWidget* section) { content_->addWidget(section); }

void SheetScaffold::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRect(event->rect());
    TexturedBackground::paint(p, QRectF(rect()));
}
