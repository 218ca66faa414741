#pragma once

// The logo square of the client editor (click to choose a file, drop one on it) and the
// framing sheet in which the picked image is moved and zoomed inside its square.

#include "foundation/client_logos.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QUrl>
#include <QWidget>

#include <optional>

class AnimatedValue;
class RetainerForm;
class QSlider;

// The frame being edited in one framing sheet.
class LogoFrameModel : public QObject {
    Q_OBJECT
signals:
    void changed();

public:
    LogoFrameModel(const QImage& image, const LogoFrame& start, QObject* parent = nullptr);
    const LogoFrame start;
    const QImage image;
    LogoFrame f() const { return f_; }
    void setF(const LogoFrame& f);
    bool hovering = false;

    // One scroll-wheel step over the canvas: d is the vertical delta, times 8 for a wheel
    // without precise deltas.
    void scrollZoom(double delta, bool precise);
    // The zoom at which the image's shorter side fills the square.
    double fillZoom() const;
    // One pinch change: magnification is the gesture's total since it began (1 = none).
    void pinchZoom(double magnification);
    void pinchEnded();
    // Moves the frame to f with the buttons' short ease-out (at once without animations).
    void animateTo(const LogoFrame& f, QWidget* owner);

private:
    LogoFrame f_;
    std::optional<double> zoomStart_;
    LogoFrame from_, to_;
    AnimatedValue* t_ = nullptr;
};

// The canvas: the placed image faint over the whole canvas, and in the white square.
class LogoCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr double box = 200;
    static constexpr double canvas = 270;
    explicit LogoCanvas(LogoFrameModel* m, QWidget* parent = nullptr);
    // The size at which the image is drawn in the square for the current frame.
    QSizeF imageSize() const;
    QSize sizeHint() const override { return QSize(int(canvas), int(canvas)); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent* e) override;

private:
    LogoFrameModel* m_;
    std::optional<QPointF> pressAt_;
    std::optional<LogoFrame> dragStart_;
    double pinch_ = 1;  // the magnification of the pinch under way
};

// The framing sheet: canvas, zoom slider, Fit / Fill / Reset, Cancel and "Use logo".
class LogoFrameView : public QWidget {
    Q_OBJECT
public:
    explicit LogoFrameView(RetainerForm* form, QWidget* parent = nullptr);
    LogoFrameModel* model() const { return m_; }
    LogoCanvas* canvasView() const { return canvas_; }
    QSlider* slider() const { return slider_; }
    void useLogo();
    void cancel();

private:
    void sync();
    RetainerForm* form_;
    LogoFrameModel* m_;
    LogoCanvas* canvas_ = nullptr;
    QSlider* slider_ = nullptr;
};

// The square drop spot of the client editor.
class LogoDropSpot : public QWidget {
    Q_OBJECT
public:
    explicit LogoDropSpot(RetainerForm* form, QWidget* parent = nullptr);
    // The file a drop of these addresses hands to the form: the first one, when it is a file.
    static std::optional<QString> droppedFile(const QList<QUrl>& urls);
    bool targeted() const { return targeted_; }
    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    RetainerForm* form_;
    bool targeted_ = false;
};
