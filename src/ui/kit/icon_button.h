/*
 * Declares a PressStyle button that shows a symbol and keeps its look as plain state, from which
 * the colours are computed on demand.
 */
#pragma once

#include "ui/kit/press_style.h"

#include <QColor>

#include <optional>

// The square symbol button of toolbars and card corners.
class IconButton : public PressStyle {
    Q_OBJECT
public:
    // The size is fixed from here on; only the symbol, help text, flags and tint can change later.
    IconButton(const QString& systemName, const QString& help = QString(), double size = 30,
               double iconSize = 14, bool filled = false, bool active = false,
               std::optional<QColor> tint = std::nullopt, std::function<void()> action = {},
               QWidget* parent = nullptr);

    QString systemName() const { return systemName_; }
    bool isActive() const { return active_; }
    bool filled() const { return filled_; }
    std::optional<QColor> tint() const { return tint_; }
    void setSystemName(const QString& name);
    void setHelp(const QString& help);
    void setActive(bool active);
    void setFilled(bool filled);
    void setTint(std::optional<QColor> tint);

    // What is drawn now (tests): the symbol colour and the fill behind it.
    QColor symbolColor() const;
    QColor fillColor() const;

    QSize sizeHint() const override;

protected:
    void drawButton(QPainter& p, const QRectF& frame) override;

private:
    QString systemName_;
    // Kept unrounded for drawing; the widget itself takes the nearest whole number.
    double size_;
    double iconSize_;
    bool filled_;
    bool active_;
    // Empty means the colour follows hover; active_ overrides it either way.
    std::optional<QColor> tint_;
};
