#pragma once

#include "ui/kit/press_style.h"

// The small text button of page and card headers: 11 pt medium on a rounded chip when
// highlighted or hovered.
class HeaderButton : public PressStyle {
    Q_OBJECT
public:
    HeaderButton(const QString& title, bool highlighted, std::function<void()> action,
                 QWidget* parent = nullptr);

    QString title() const { return title_; }
    bool highlighted() const { return highlighted_; }
    void setTitle(const QString& title);
    void setHighlighted(bool highlighted);

    QColor textColor() const;
    QColor fillColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void drawButton(QPainter& p, const QRectF& frame) override;

private:
    QString title_;
    bool highlighted_;
};
