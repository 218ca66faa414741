/*
 * Builds the head of a sheet as a column of kind, title and chip row, beside a badge if one is
 * given. The constructor fills the title and the chips through setTitle and rebuildChips, the same
 * paths later changes take, so the placeholder and the hiding of an empty chip row apply from the
 * start. The chip row is never patched: a new dot or tag list is stored, then the row is emptied
 * and built again.
 */
#include "ui/kit/sheet_header.h"

#include "foundation/theme.h"
#include "ui/kit/color_dot.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"

#include <QBoxLayout>
#include <QPainter>

namespace {

// A tag drawn as a label on a rounded fill; the fill is painted first so that the text lies on
// top.
class Chip : public KitLabel {
public:
    Chip(const QString& text, QWidget* parent)
        : KitLabel(text, KitFont::font(11, QFont::DemiBold), &Theme::muted, parent) {
        setContentsMargins(8, 2, 8, 2);
        setAlignment(Qt::AlignCenter);
        setElide(Qt::ElideNone);
    }
    // 16 and 4 are the sums of the contents margins set above (8 + 8 and 2 + 2), so they change
    // together.
    QSize sizeHint() const override { return KitLabel::sizeHint() + QSize(16, 4); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override {
        {
            // The inner block ends this painter before the label paints, as Qt allows only one
            // active painter on a widget.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(KitPaint::continuousRect(QRectF(rect()), 6), Theme::chip());
        }
        KitLabel::paintEvent(e);
    }
};

}  // namespace

SheetHeader::SheetHeader(const QString& kind, const QString& title, std::optional<QColor> dot,
                         const QStringList& tags, QWidget* badge, QWidget* parent)
    : QWidget(parent), dot_(dot), tags_(tags), badge_(badge) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    if (badge_) row->addWidget(badge_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout();
    column->setSpacing(5);
    column->setContentsMargins(0, 0, 0, 0);
    kind_ = new KitLabel(kind.toUpper(),
                         KitFont::tracked(10, QFont::Bold, KitFont::Design::monospaced, 1.2),
                         &Theme::pause, this);
    title_ = new KitLabel(QString(), KitFont::font(21, QFont::Bold), &Theme::text, this);
    title_->setElide(Qt::ElideMiddle);
    // With its width hint ignored, a long title is elided in the middle instead of widening the
    // sheet.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(kind_);
    column->addWidget(title_);
    chips_ = new QWidget(this);
    auto* chipLayout = new QHBoxLayout(chips_);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->setSpacing(6);
    column->addWidget(chips_);
    row->addLayout(column, 1);
    setTitle(title);
    rebuildChips();
}

void SheetHeader::setTitle(const QString& title) {
    titleText_ = title;
    if (title.isEmpty()) {
        title_->setText(placeholderTitle());
        title_->setColor(&Theme::muted);
    } else {
        title_->setText(title);
        title_->setColor(&Theme::text);
    }
}

void SheetHeader::setTags(const QStringList& tags) {
    if (tags == tags_) return;
    tags_ = tags;
    rebuildChips();
}

void SheetHeader::setDot(std::optional<QColor> dot) {
    dot_ = dot;
    rebuildChips();
}

void SheetHeader::rebuildChips() {
    auto* layout = static_cast<QHBoxLayout*>(chips_->layout());
    // Taking items until none is left also removes the trailing stretch, which has no widget.
    // Deleting a layout item does not delete its widget, hence deleteLater, which waits for the
    // event loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    if (dot_) layout->addWidget(new ColorDot(*dot_, 8, chips_), 0, Qt::AlignVCenter);
    for (const QString& t : tags_) layout->addWidget(new Chip(t, chips_), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    // A hidden row takes no height and no column spacing, so the head ends right below the title.
    chips_->setVisible(dot_.has_value() || !tags_.isEmpty());
}
