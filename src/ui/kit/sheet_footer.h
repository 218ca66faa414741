#pragma once

#include "ui/kit/press_style.h"

#include <QWidget>

#include <functional>

class QShortcut;
class QHBoxLayout;

// The footer's text button that cancels a sheet (always enabled).
class SheetCancelButton : public PressStyle {
    Q_OBJECT
public:
    explicit SheetCancelButton(const QString& title, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const { return title_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QColor textColor() const;

protected:
    void drawButton(QPainter& p, const QRectF& frame) override;

private:
    QString title_;
};

// The footer's primary button: bold white text on the accent gradient with a shadow,
// dimmed to 40% and without shadow or lift while disabled.
class SheetPrimaryButton : public PressStyle {
    Q_OBJECT
public:
    explicit SheetPrimaryButton(const QString& title, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const { return title_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // What is drawn now (tests): opacity, shadow opacity, upward lift.
    double drawOpacity() const;
    double shadowOpacity() const;
    double lift() const;

protected:
    void drawButton(QPainter& p, const QRectF& frame) override;
    void changeEvent(QEvent* event) override;

private:
    QString title_;
};

// The bottom row of a sheet: Cancel, an optional leading view, flexible space and the
// primary button (or leading view, space, Cancel, primary with leadingFirst), under a
// hairline. Return runs onPrimary, never while disabled; Escape runs onCancel while
// escapeCancels is on. The footer never closes anything itself.
class SheetFooter : public QWidget {
    Q_OBJECT
public:
    SheetFooter(const QString& cancelTitle, const QString& primaryTitle, bool enabled,
                QWidget* leading, bool escapeCancels, bool leadingFirst,
                std::function<void()> onCancel, std::function<void()> onPrimary,
                QWidget* parent = nullptr);
    // The common form: "Cancel", enabled, no leading view, Escape cancels.
    SheetFooter(const QString& primaryTitle, std::function<void()> onCancel,
                std::function<void()> onPrimary, QWidget* parent = nullptr);

    void setPrimaryEnabled(bool enabled);
    bool primaryEnabled() const { return enabled_; }
    void setPrimaryTitle(const QString& title);
    void setCancelTitle(const QString& title);
    void setEscapeCancels(bool on);
    bool escapeCancels() const { return escapeCancels_; }

    SheetCancelButton* cancelButton() const { return cancel_; }
    SheetPrimaryButton* primaryButton() const { return primary_; }
    QWidget* leading() const { return leading_; }

    // What the Return and Escape keys do (also called by the key shortcuts).
    void triggerPrimary();
    void triggerCancel();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool enabled_;
    bool escapeCancels_;
    QWidget* leading_;
    std::function<void()> onCancel_;
    std::function<void()> onPrimary_;
    SheetCancelButton* cancel_ = nullptr;
    SheetPrimaryButton* primary_ = nullptr;
    QShortcut* escape_ = nullptr;
};
