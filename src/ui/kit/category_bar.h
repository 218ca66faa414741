#pragma once

#include "foundation/category.h"
#include "foundation/theme.h"

#include <QColor>
#include <QWidget>

#include <map>
#include <vector>

// The stacked per-task bar: a capsule track, over it one segment per task in task order,
// each W × min(fraction, 1) × seconds ÷ total wide, the coloured row clipped to a capsule.
class CategoryBar : public QWidget {
    Q_OBJECT
public:
    // The track colour is read from the palette at each paint, so it follows the appearance.
    CategoryBar(std::map<Category, double> cats, double total, double fraction,
                Theme::ThemeColor track = Theme::ThemeColor::raised, double height = 6,
                QWidget* parent = nullptr);

    void setValues(std::map<Category, double> cats, double total, double fraction);
    void setTrack(Theme::ThemeColor track);

    // The segment widths for a bar of the given width, one per task in task order.
    static std::vector<double> segmentWidths(const std::map<Category, double>& cats, double total,
                                             double fraction, double width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static void paint(QPainter& p, const QRectF& rect, const std::map<Category, double>& cats,
                      double total, double fraction, const QColor& track);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::map<Category, double> cats_;
    double total_;
    double fraction_;
    Theme::ThemeColor track_;
    double height_;
};
