#pragma once

#include "ui/kit/press_style.h"

#include <optional>

// The wide labelled button: an optional symbol and a title, 13 pt semibold, on a chip.
// Without a width it stretches over the width offered; with one it keeps exactly that width.
class PillButton : public PressStyle {
    Q_OBJECT
public:
    PillButton(std::optional<QString> systemName = std::nullopt, const QString& title = QString(),
               const QString& help = QString(), std::optional<double> width = std::nullopt,
               double height = 36, std::function<void()> action = {}, QWidget* parent = nullptr);

    std::optional<QString> systemName() const { return systemName_; }
    QString title() const { return title_; }
    void setTitle(const QString& title);
    void setSystemName(std::optional<QString> name);
    void setHelp(const QString& help);

    // The width of the symbol, gap and title row.
    double contentWidth() const;
    // The drawing's upward shift now (1 pt while hovered).
    double lift() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void drawButton(QPainter& p, const QRectF& frame) override;

private:
    std::optional<QString> systemName_;
    QString title_;
    std::optional<double> width_;
    double height_;
};
