#pragma once

#include "ui/kit/press_style.h"

#include <QColor>

#include <optional>

// Shared drawing of the two round status buttons: a filled circle with a white symbol, a
// drop shadow and a halo in the button's colour, growing to 1.08 while hovered.
class RoundButton : public PressStyle {
    Q_OBJECT
public:
    RoundButton(double size, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    double buttonSize() const { return size_; }

    // The drawing's scale now (1 at rest, 1.08 hovered) and the shadow's numbers.
    double hoverScale() const;
    double shadowOpacity() const;
    double shadowBlur() const;
    double shadowOffset() const;
    double haloOpacity() const;

protected:
    virtual QColor color() const = 0;
    virtual QString symbol() const = 0;
    virtual double symbolScale() const = 0;  // × size
    virtual double symbolShift() const { return 0; }
    void drawButton(QPainter& p, const QRectF& frame) override;

    double size_;
};

// Pauses or resumes the timer: "play.fill" while paused, else "pause.fill", on Theme.pause.
class PauseButton : public RoundButton {
    Q_OBJECT
public:
    PauseButton(bool paused, double size, std::optional<QString> help = std::nullopt,
                std::function<void()> action = {}, QWidget* parent = nullptr);

    bool paused() const { return paused_; }
    void setPaused(bool paused);
    void setHelp(std::optional<QString> help);
    QString symbol() const override;
    // The tooltip the button shows for its state.
    QString helpText() const;

protected:
    QColor color() const override;
    double symbolScale() const override { return 0.36; }
    double symbolShift() const override;

private:
    void updateTip();
    bool paused_;
    std::optional<QString> help_;
};

// Reopens a completed project: a check mark on Theme.positive that turns into a reopen
// arrow while hovered.
class DoneButton : public RoundButton {
    Q_OBJECT
public:
    DoneButton(double size, std::function<void()> action = {}, QWidget* parent = nullptr);
    QString symbol() const override;

protected:
    QColor color() const override;
    double symbolScale() const override { return 0.38; }
};
