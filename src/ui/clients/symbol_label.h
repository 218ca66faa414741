#pragma once

#include "foundation/theme.h"
#include "ui/kit/symbols.h"

#include <QPainter>
#include <QWidget>

#include <functional>

// One symbol drawn at a point size in a colour read when it paints.
class SymbolLabel : public QWidget {
public:
    SymbolLabel(const QString& name, double pointSize, std::function<QColor()> color, QWidget* parent = nullptr)
        : QWidget(parent), name_(name), size_(pointSize), color_(std::move(color)) {
        const int side = int(Symbols::boxSize(pointSize) + 0.5);
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        Symbols::draw(p, QRectF(rect()), name_, size_, color_());
    }

private:
    QString name_;
    double size_;
    std::function<QColor()> color_;
};
