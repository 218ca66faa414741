#pragma once

#include "ui/kit/press_style.h"

#include <QColor>

#include <functional>

// A plain button that is one system symbol in a fixed frame, the whole frame clickable.
class SymbolButton : public PressStyle {
    Q_OBJECT
public:
    SymbolButton(const QString& systemName, double pointSize, QSizeF frame, std::function<QColor()> color,
                 std::function<void()> action, QWidget* parent = nullptr);

    QString systemName() const { return systemName_; }
    QSize sizeHint() const override;

protected:
    void drawButton(QPainter& p, const QRectF& frame) override;

private:
    QString systemName_;
    double pointSize_;
    QSizeF frame_;
    std::function<QColor()> color_;
};

// A plain text button in the negative colour, for a sheet's destructive action.
class NegativeTextButton : public PressStyle {
    Q_OBJECT
public:
    NegativeTextButton(const QString& text, std::function<void()> action, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void drawButton(QPainter& p, const QRectF& frame) override;

private:
    QString text_;
};
