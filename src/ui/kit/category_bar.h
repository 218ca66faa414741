#pragma once

#include "foundation/category.h"

#include <QColor>
#include <QWidget>

#include <map>
#include <vector>

// The stacked per-task bar: a capsule track, over it one segment per task in task order,
// each W × min(fraction, 1) × seconds ÷ total wide, the coloured row clipped to a capsule.
class CategoryBar : public QWidget {
    Q_OBJECT
public:
    CategoryBar(std::map<Category, double> cats, double total, double fraction, QColor track,
                double height = 6, QWidget* parent = nullptr);

    void setValues(std::map<Category, double> cats, double total, double fraction);
    void setTrack(QColor track);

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
    QColor track_;
    double height_;
};
