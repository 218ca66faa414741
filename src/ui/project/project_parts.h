#pragma once

// Small building blocks the project page's cards share: a one-line label, a painted box,
// and a clickable area with hover, double click and right click.

#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace ProjectParts {

KitLabel* label(const QString& text, double size, QFont::Weight weight,
                std::function<QColor()> color,
                KitFont::Design design = KitFont::Design::standard, QWidget* parent = nullptr);
QHBoxLayout* row(int spacing, QWidget* parent = nullptr);
QVBoxLayout* column(int spacing, QWidget* parent = nullptr);
// Removes and deletes every item of a layout, nested layouts and widgets included.
void clear(QBoxLayout* layout);

}  // namespace ProjectParts

// A widget that paints with a function and reports clicks, double clicks, right clicks
// and hover changes; a layout may hold its content.
class PaintArea : public QWidget {
    Q_OBJECT
public:
    explicit PaintArea(QWidget* parent = nullptr);

    std::function<void(QPainter&, const QRectF&)> paint;
    std::function<void()> onClick;
    std::function<void()> onDoubleClick;
    std::function<void(const QPoint& globalPos)> onContextMenu;
    std::function<void(bool inside)> onHover;
    QSize hint{-1, -1};

    QSize sizeHint() const override;
    // What a left click does (tests).
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
