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

KitLabel* label(const QString& text, double size, QFont::Weight weight, std::function<QColor()> color,
                KitFont::Design design = KitFont::Design::standard, QWidget* parent = nullptr);
QHBoxLayout* row(int spacing, QWidget* parent = nullptr);
QVBoxLayout* column(int spacing, QWidget* parent = nullptr);
// Removes and deletes every item of a layout, nested layouts and widgets included.
void clear(QBoxLayout* layout);

}  // namespace ProjectParts

class PaintArea;
enum class ExtraKind;

namespace ProjectParts {

// A filled circle of the given diameter.
PaintArea* dot(QColor color, int size, QWidget* parent);
// A 1-high rule in Theme::line.
PaintArea* rule(QWidget* parent);
// "chevron.down", turned to point right while closed, in Theme::dim.
PaintArea* chevron(bool open, double pointSize, int box, QWidget* parent);
// An extra kind's symbol on a rounded square of its colour at 16 %.
PaintArea* kindTile(ExtraKind kind, int side, double radius, double iconSize, QWidget* parent);
// A capsule track in Theme::raised, filled from the leading edge to the fraction (0…1,
// at least minFill wide when above 0) in the colour given at paint time.
PaintArea* bar(double fraction, std::function<QColor()> fill, int height, double minFill, QWidget* parent);
// Moves a bar made by bar() to another fraction; it repaints once its fill has moved by a
// sixteenth of a device pixel since its last paint.
void setBarFraction(PaintArea* bar, double fraction);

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
