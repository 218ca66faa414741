#pragma once

// The plain buttons of the welcome card and the introduction: a text (with an optional
// symbol before it) drawn without background, and the tour button on the accent gradient.

#include "ui/kit/press_style.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class PlainTextButton : public PressStyle {
    Q_OBJECT
  public:
    // symbol: a symbol name, or "" for none; glyph: a code point of the symbol font drawn
    // instead when no named symbol fits.
    PlainTextButton(const QString& title, const QFont& font, std::function<QColor()> color,
                    std::function<void()> action, QString symbol = {}, double symbolSize = 0,
                    double spacing = 6, QWidget* parent = nullptr);
    QString title() const { return title_; }
    void setGlyph(char16_t glyph) { glyph_ = glyph; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void drawButton(QPainter& p, const QRectF& frame) override;

  private:
    QString title_;
    QFont font_;
    std::function<QColor()> color_;
    QString symbol_;
    double symbolSize_;
    double spacing_;
    char16_t glyph_ = 0;
};

// "Take the tour · 2 minutes" (and the tour's "Start tracking"): bold white text centred on a
// rounded gradient, full width, with an optional glow below.
class TourGradientButton : public PressStyle {
    Q_OBJECT
  public:
    struct Look {
        int height = 38;
        double radius = 9;
        double fontSize = 13.5;
        bool glow = false;
    };
    TourGradientButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);
    TourGradientButton(const QString& title, std::function<void()> action, Look look, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QSize sizeHint() const override { return QSize(320, look_.height); }

  protected:
    void drawButton(QPainter& p, const QRectF& frame) override;

  private:
    QString title_;
    Look look_;
};
