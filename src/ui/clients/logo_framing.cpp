/*
 * Lets the user move and zoom a picked image inside a square, and hands picked or dropped files to
 * the client form. LogoFrameModel holds the single frame being edited: canvas gestures, the slider
 * and the buttons all write it through setF, and its changed signal repaints the canvas and moves
 * the slider. The form learns of the result when useLogo passes the frame on; until then the edits
 * live in the model alone. LogoDropSpot works apart from the sheet, drawing the form's current
 * logo and passing it a file path or a click.
 */
#include "ui/clients/logo_framing.h"

#include "foundation/names.h"
#include "foundation/theme.h"
#include "ui/clients/retainer_form.h"
#include "ui/clients/symbol_label.h"
#include "ui/kit/header_button.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/sheet_card.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_scaffold.h"
#include "ui/kit/symbols.h"
#include "ui/sheets/sheet_parts.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinZoom = 0.2;
constexpr double kMaxZoom = 6;
// The slider works in hundredths of the zoom.
constexpr int kSliderScale = 100;

// Limits a zoom to 0.2 up to 6: 0.05 becomes 0.2 and 9 becomes 6.
double clampZoom(double z) { return std::min(std::max(z, kMinZoom), kMaxZoom); }


}  // namespace

LogoFrameModel::LogoFrameModel(const QImage& img, const LogoFrame& s, QObject* parent)
    : QObject(parent), start(s), image(img), f_(s) {}

// Stores the frame as given. The zoom is not clamped here, so the gesture and slider paths clamp
// before calling, and changed goes out even when the frame is equal to the old one.
void LogoFrameModel::setF(const LogoFrame& f) {
    f_ = f;
    emit changed();
}

// Zooms by a factor, so a step feels alike at any size. A precise delta of 10 gives 10 * 0.006 + 1
// = 1.06, one wheel notch gives 8 * 0.006 + 1 = 1.048. A delta so negative that the factor drops
// below zero still ends at the minimum zoom through the clamp.
void LogoFrameModel::scrollZoom(double delta, bool precise) {
    const double d = precise ? delta : delta * 8;
    LogoFrame f = f_;
    f.zoom = clampZoom((d * 0.006 + 1) * f.zoom);
    setF(f);
}

// Scales the zoom held when the pinch started, not the current one, because the magnification is
// already a running total. From a zoom of 2, totals of 1.2 and then 1.5 give 2.4 and 3;
// multiplying the current zoom would compound them.
void LogoFrameModel::pinchZoom(double magnification) {
    if (!zoomStart_) {
        // A pinch counts from a change of a hundredth.
        if (std::abs(magnification - 1) < 0.01) return;
        zoomStart_ = f_.zoom;
    }
    LogoFrame f = f_;
    f.zoom = clampZoom(magnification * *zoomStart_);
    setF(f);
}

// Forgets the starting zoom. Without this the next pinch would scale from where the previous one
// began and the image would jump.
void LogoFrameModel::pinchEnded() { zoomStart_.reset(); }

void LogoFrameModel::animateTo(const LogoFrame& f, QWidget* owner) {
    if (!t_) {
        t_ = new AnimatedValue(owner, 1);
        t_->onChange = [this] {
            const double t = t_->value();
            setF(LogoFrame{from_.zoom + (to_.zoom - from_.zoom) * t, from_.dx + (to_.dx - from_.dx) * t,
                           from_.dy + (to_.dy - from_.dy) * t});
        };
    }
    // Both ends are set before the value returns to 0, so a change reported at 0 yields the frame
    // already shown. A second press during a move starts from the frame reached so far.
    from_ = f_;
    to_ = f;
    t_->setValue(0);
    t_->animateTo(1, 180, KitEasing::easeOut());
    // Exactly the frame asked for at the end, whatever the curve's last step gave.
    if (!t_->running()) setF(f);
}

// At zoom 1 the longer side spans the square, so the ratio of the sides is the zoom that brings
// the shorter one up to it: 400 by 200 gives 2. A shorter side below 1 counts as 1, which avoids
// dividing by zero.
double LogoFrameModel::fillZoom() const {
    const QSizeF s = ClientLogos::pointSize(image);
    return std::max(s.width(), s.height()) / std::max(std::min(s.width(), s.height()), 1.0);
}

LogoCanvas::LogoCanvas(LogoFrameModel* m, QWidget* parent) : QWidget(parent), m_(m) {
    setFixedSize(int(canvas), int(canvas));
    setToolTip(QStringLiteral("Drag to move \u00B7 pinch or scroll to zoom"));
    setMouseTracking(true);
    connect(m, &LogoFrameModel::changed, this, qOverload<>(&QWidget::update));
}

// Fits the whole image into the square, then applies the zoom. For 400 by 200 the fit is min(0.5,
// 1) = 0.5, so zoom 1 draws 200 by 100 and zoom 2 draws 400 by 200.
QSizeF LogoCanvas::imageSize() const {
    const QSizeF s = ClientLogos::pointSize(m_->image);
    const double w = s.width(), h = s.height();
    const double scale = std::min(box / std::max(w, 1.0), box / std::max(h, 1.0)) * m_->f().zoom;
    return QSizeF(w * scale, h * scale);
}

void LogoCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(rect());
    const QPointF c = QRectF(rect()).center();
    const QSizeF size = imageSize();
    const LogoFrame f = m_->f();
    // The offsets are fractions of the square's side, measured from the canvas centre: a dx of
    // 0.25 moves the image 50 to the right.
    const QRectF placed(c.x() - size.width() / 2 + f.dx * box, c.y() - size.height() / 2 + f.dy * box,
                        size.width(), size.height());
    p.setOpacity(0.22);
    p.drawImage(placed, m_->image);
    p.setOpacity(1);
    const QRectF square(c.x() - box / 2, c.y() - box / 2, box, box);
    const QPainterPath path = KitPaint::continuousRect(square, 36);
    p.fillPath(path, Qt::white);
    // The same rectangle is drawn again at full strength, clipped to the square. The restore lifts
    // that clip before the outline is drawn, which would otherwise lose the outer half of its
    // stroke.
    p.save();
    p.setClipPath(path, Qt::IntersectClip);
    p.drawImage(placed, m_->image);
    p.restore();
    QColor outline = Theme::pause();
    outline.setAlphaF(0.6);
    p.setPen(QPen(outline, 1.5));
    p.drawPath(path);
}

void LogoCanvas::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) pressAt_ = e->position();
}

void LogoCanvas::mouseMoveEvent(QMouseEvent* e) {
    // Mouse tracking is on, so moves also arrive with no button held.
    if (!pressAt_ || !(e->buttons() & Qt::LeftButton)) return;
    const QPointF t = e->position() - *pressAt_;
    // A drag begins once the pointer is at least 1 away from the press, so a still click leaves
    // the frame alone.
    if (!dragStart_) {
        if (std::hypot(t.x(), t.y()) < 1) return;
        dragStart_ = m_->f();
    }
    // Offsets come from the frame at the drag's start plus the total movement, while the zoom is
    // taken from the current frame, so zooming during a drag is kept.
    LogoFrame f = m_->f();
    f.dx = dragStart_->dx + t.x() / box;
    f.dy = dragStart_->dy + t.y() / box;
    m_->setF(f);
}

void LogoCanvas::mouseReleaseEvent(QMouseEvent*) {
    pressAt_.reset();
    dragStart_.reset();
}

void LogoCanvas::wheelEvent(QWheelEvent* e) {
    const bool precise = !e->pixelDelta().isNull();
    // A wheel notch is 120 eighths of a degree; one step counts as a delta of 1.
    const double d = precise ? e->pixelDelta().y() : e->angleDelta().y() / 120.0;
    // A purely horizontal scroll has no vertical part and is left for the parent widget.
    if (d == 0) {
        e->ignore();
        return;
    }
    m_->scrollZoom(d, precise);
    e->accept();
}

bool LogoCanvas::event(QEvent* e) {
    if (e->type() != QEvent::NativeGesture) return QWidget::event(e);
    auto* g = static_cast<QNativeGestureEvent*>(e);
    switch (g->gestureType()) {
        case Qt::ZoomNativeGesture:
            // Each event carries the change since the last one.
            pinch_ *= 1 + g->value();
            m_->pinchZoom(pinch_);
            break;
        // Both ends of a gesture reset the running product, so a pinch starts from 1 even if one
        // of the two events does not arrive.
        case Qt::EndNativeGesture:
        case Qt::BeginNativeGesture:
            pinch_ = 1;
            m_->pinchEnded();
            break;
        default:
            break;
    }
    e->accept();
    return true;
}

void LogoCanvas::enterEvent(QEnterEvent*) { m_->hovering = true; }
void LogoCanvas::leaveEvent(QEvent*) { m_->hovering = false; }

// The model copies the form's source image and starting frame here, so the form must have filled
// both before the sheet is built.
LogoFrameView::LogoFrameView(RetainerForm* form, QWidget* parent)
    : QWidget(parent),
      form_(form),
      m_(new LogoFrameModel(form->framingSource.value_or(QImage()), form->framingStart, this)) {
    auto* header = new SheetHeader(QStringLiteral("Logo"), QStringLiteral("Frame logo"));
    auto* footer = new SheetFooter(QStringLiteral("Cancel"), QStringLiteral("Use logo"), true, nullptr, true, false,
                                   [this] { cancel(); }, [this] { useLogo(); });
    auto* scaffold = new SheetScaffold(360, header, footer);
    auto* card = new SheetCard();
    auto* col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    canvas_ = new LogoCanvas(m_);
    col->addWidget(canvas_, 0, Qt::AlignHCenter);

    auto* zoomRow = new QHBoxLayout;
    zoomRow->setSpacing(8);
    slider_ = new QSlider(Qt::Horizontal);
    slider_->setRange(int(kMinZoom * kSliderScale), int(kMaxZoom * kSliderScale));
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        if (slider_->signalsBlocked()) return;
        LogoFrame f = m_->f();
        f.zoom = clampZoom(double(v) / kSliderScale);
        m_->setF(f);
    });
    auto* minus = new SymbolLabel(QStringLiteral("minus.magnifyingglass"), 11, Theme::dim);
    auto* plus = new SymbolLabel(QStringLiteral("plus.magnifyingglass"), 11, Theme::dim);
    zoomRow->addWidget(minus);
    zoomRow->addWidget(slider_, 1);
    zoomRow->addWidget(plus);
    col->addLayout(zoomRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(new HeaderButton(QStringLiteral("Fit"), false,
                                        [this] { m_->animateTo(LogoFrame::standard(), canvas_); }));
    // Fill also centres the image by setting both offsets to 0.
    buttons->addWidget(new HeaderButton(QStringLiteral("Fill"), false,
                                        [this] { m_->animateTo(LogoFrame{m_->fillZoom(), 0, 0}, canvas_); }));
    buttons->addStretch(1);
    buttons->addWidget(
        new HeaderButton(QStringLiteral("Reset"), false, [this] { m_->animateTo(m_->start, canvas_); }));
    col->addLayout(buttons);
    card->addLayout(col);
    scaffold->addSection(card);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold);
    // The first sync is called by hand, since the model has emitted nothing yet and the slider
    // would otherwise stay at its minimum.
    connect(m_, &LogoFrameModel::changed, this, [this] { sync(); });
    sync();
}

// Signals are blocked so that the slider's rounding does not flow back into the model: a zoom of
// 1.048 shows as 105, which would return as 1.05. A Fill zoom above 6 likewise keeps its value
// while the handle rests at the end.
void LogoFrameView::sync() {
    const QSignalBlocker block(slider_);
    slider_->setValue(int(std::lround(std::clamp(m_->f().zoom, kMinZoom, kMaxZoom) * kSliderScale)));
}

void LogoFrameView::useLogo() { form_->applyFrame(m_->f()); }

void LogoFrameView::cancel() { form_->cancelFraming(); }

LogoDropSpot::LogoDropSpot(RetainerForm* form, QWidget* parent) : QWidget(parent), form_(form) {
    setFixedSize(40, 40);
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click or drop an image here"));
    connect(form, &RetainerForm::changed, this, qOverload<>(&QWidget::update));
}

void LogoDropSpot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QString name = Names::tidy(form_->name()).isEmpty() ? QStringLiteral("?") : form_->name();
    ClientLogos::drawBadge(p, r, name, std::nullopt, form_->logo(), 10);
    QPen pen(targeted_ ? Theme::pause() : Theme::border(), targeted_ ? 2 : 1);
    // Dash lengths count in pen widths, so dividing keeps them at 3 and 2 for either pen: at width
    // 2 the pattern is 1.5 and 1.
    if (!form_->logo()) pen.setDashPattern({3.0 / pen.widthF(), 2.0 / pen.widthF()});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(KitPaint::continuousRect(r, 10));
}

// Releasing outside the square cancels the click.
void LogoDropSpot::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) form_->chooseLogo();
}

std::optional<QString> LogoDropSpot::droppedFile(const QList<QUrl>& urls) {
    if (urls.isEmpty() || !urls.first().isLocalFile()) return std::nullopt;
    return urls.first().toLocalFile();
}

void LogoDropSpot::dragEnterEvent(QDragEnterEvent* e) {
    // File addresses only.
    if (!e->mimeData()->hasUrls() || !droppedFile(e->mimeData()->urls())) return;
    targeted_ = true;
    update();
    e->acceptProposedAction();
}

void LogoDropSpot::dragLeaveEvent(QDragLeaveEvent*) {
    targeted_ = false;
    update();
}

void LogoDropSpot::dropEvent(QDropEvent* e) {
    // A drop is not followed by a leave event, so the highlight is cleared here too.
    targeted_ = false;
    update();
    const std::optional<QString> file = droppedFile(e->mimeData()->urls());
    if (!file) return;
    e->acceptProposedAction();
    const QString path = *file;
    QPointer<RetainerForm> form(form_);
    // Loading waits until the drop event has returned, because setLogoFrom turns the event loop
    // while it reads. With the form as context, the call is dropped if the form is gone by then.
    QTimer::singleShot(0, form_, [form, path] {
        if (form) form->setLogoFrom(path);
    });
}
