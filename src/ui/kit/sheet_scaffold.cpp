/*
 * Stacks header, scrolling body and footer at a fixed width and works out how tall the sheet wants
 * to be. When the sections ask for a new layout, eventFilter refreshes the body's hint and, under
 * a height limit, applyLimit decides again whether they scroll. The outcome reaches the outside
 * through sizeHint, so whoever places the sheet has to follow that hint.
 */
#include "ui/kit/sheet_scaffold.h"

#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/textured_background.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

namespace {

// A scroll area as tall as its content would like to be: the sheet decides how much of it
// shows, and it may be squeezed to nothing.
class SheetBody : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;
    // QScrollArea's own hint is capped at a size based on the font; passing on the content's hint
    // lets naturalHeight see the full height.
    QSize sizeHint() const override {
        const QWidget* w = widget();
        return w ? w->sizeHint() : QSize();
    }
    // Zero height makes the body the part that gives way when the sheet is shorter than its
    // content.
    QSize minimumSizeHint() const override {
        const QWidget* w = widget();
        return QSize(w ? w->minimumSizeHint().width() : 0, 0);
    }
};

}  // namespace

SheetScaffold::SheetScaffold(double width, SheetHeader* header, SheetFooter* footer,
                             const std::vector<QWidget*>& sections, QWidget* parent)
    : QWidget(parent), header_(header), footer_(footer), width_(int(std::lround(width))) {
    setFixedWidth(width_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* headerBox = new QVBoxLayout();
    headerBox->setContentsMargins(20, 18, 20, 14);
    if (header_) headerBox->addWidget(header_);
    stack->addLayout(headerBox);

    body_ = new SheetBody(this);
    body_->setFrameShape(QFrame::NoFrame);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_->setWidgetResizable(true);
    body_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sections_ = new QWidget;
    content_ = new QVBoxLayout(sections_);
    content_->setContentsMargins(16, 0, 16, 16);
    content_->setSpacing(10);
    body_->setWidget(sections_);
    // The textured background shows through the scrolling part.
    body_->viewport()->setAutoFillBackground(false);
    sections_->setAutoFillBackground(false);
    sections_->installEventFilter(this);
    stack->addWidget(body_, 1);

    if (footer_) stack->addWidget(footer_);
    for (QWidget* s : sections) addSection(s);
}

SheetScaffold::SheetScaffold(SheetHeader* header, SheetFooter* footer,
                             const std::vector<QWidget*>& sections, QWidget* parent)
    : SheetScaffold(440, header, footer, sections, parent) {}

void SheetScaffold::addSection(QWidget* section) { content_->addWidget(section); }

int SheetScaffold::naturalHeight() const {
    QLayout* stack = layout();
    if (!stack) return 0;
    // The stack's hint holds the body at the full height of its sections.
    return stack->sizeHint().height();
}

QSize SheetScaffold::sizeHint() const {
    // setFixedWidth also sets the maximum width, so this includes the scroll bar while one shows.
    const QSize natural(maximumWidth(), naturalHeight());
    // With a limit of 500, a natural 720 becomes 500 and a natural 400 stays 400; a negative limit
    // counts as 0.
    if (limit_ && natural.height() > *limit_) return QSize(natural.width(), std::max(*limit_, 0));
    return natural;
}

bool SheetScaffold::scrolls() const {
    return scrolling_;
}

void SheetScaffold::setHeightLimit(std::optional<int> limit) {
    limit_ = limit;
    applyLimit();
}

void SheetScaffold::applyLimit() {
    // Drops the stack's cached hints, so that naturalHeight below measures the sections as they
    // are now.
    if (QLayout* stack = layout()) stack->invalidate();
    const bool scroll = limit_ && naturalHeight() > *limit_;
    if (scroll != scrolling_) {
        scrolling_ = scroll;
        body_->setVerticalScrollBarPolicy(scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // The scroll bar comes beside the sections, not over their right edge.
        const int bar = scroll ? body_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, body_) : 0;
        // Counted from width_, which never changes, so the bar's width cannot add up: with a 15 px
        // bar 440 becomes 455, then 440 again.
        setFixedWidth(width_ + bar);
    }
    // Needed even when scrolling stays as it was, since a new limit alone can change the height.
    updateGeometry();
}

bool SheetScaffold::eventFilter(QObject* watched, QEvent* event) {
    // The sections changed their size: the sheet's own hint (and whether it scrolls) follows.
    if (watched == sections_ && event->type() == QEvent::LayoutRequest) {
        // The stack learns of the new size only through the body, whose hint comes from the
        // sections.
        body_->updateGeometry();
        if (limit_) applyLimit();
    }
    // The event is passed on, not consumed, so the sections still do their own layout.
    return QWidget::eventFilter(watched, event);
}

void SheetScaffold::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRect(event->rect());
    // Painted for the full rectangle with only the exposed part clipped in, so a partial repaint
    // matches what is around it.
    TexturedBackground::paint(p, QRectF(rect()));
}
