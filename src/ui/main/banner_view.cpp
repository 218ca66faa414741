/*
 * Draws a notice as a filled rounded rectangle with a symbol, white text and a close button, its
 * drop shadow held by a separate ShadowLayer. setBanner() swaps the content, while
 * setRevealProgress() touches only the shadow. Closing just runs the callback given to the
 * constructor: the widget neither hides nor deletes itself.
 */
#include "ui/main/banner_view.h"

#include "foundation/numbers.h"
#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/shadow_layer.h"
#include "ui/main/main_widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

BannerView::BannerView(const Banner& banner, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose)) {
    auto* row = hbox(this, 10, {12, 12, 12, 12});
    symbol_ = new SymbolView(QString(), 18, [] { return QColor(Qt::white); });
    row->addWidget(symbol_, 0, Qt::AlignTop);
    auto* col = new QWidget;
    auto* cl = vbox(col, 2);
    title_ = label({}, 12, QFont::Bold, [] { return QColor(Qt::white); });
    cl->addWidget(title_);
    body_ = new QLabel;
    body_->setWordWrap(true);
    body_->setFont(KitFont::font(11));
    body_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,230); background: transparent;"));
    cl->addWidget(body_);
    row->addWidget(col, 1, Qt::AlignTop);
    auto* close = new QToolButton;
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    auto* x = new SymbolView(QStringLiteral("xmark"), 10, [] { return QColor(255, 255, 255, 204); }, close);
    // The symbol covers the whole button and lets the mouse through, so that clicks go to the
    // button.
    x->setAttribute(Qt::WA_TransparentForMouseEvents);
    close->setFixedSize(x->sizeHint());
    connect(close, &QToolButton::clicked, this, [this] { this->close(); });
    row->addWidget(close, 0, Qt::AlignTop);
    shadow_ = new ShadowLayer(this, Shadow::reach(10) + 6, [this](QPainter& p) {
        if (reveal_ <= 0) return;
        // At a progress of 0.25 and a height of 60 the shape lies 0.75 × 60 = 45 higher, and the
        // shadow is faded with 0.25.
        const QRectF shape = QRectF(rect()).translated(0, -(1.0 - reveal_) * height());
        Shadow::paint(p, shape, 12, 10, QPointF(0, 6), KitPaint::faded(Theme::shadow(), reveal_));
    });
    setBanner(banner);
}

void BannerView::setRevealProgress(double progress) {
    if (progress == reveal_) return;
    reveal_ = progress;
    shadow_->refresh();
}

void BannerView::setBanner(const Banner& banner) {
    banner_ = banner;
    symbol_->setName(banner.over ? QStringLiteral("exclamationmark.octagon.fill")
                                 : QStringLiteral("exclamationmark.triangle.fill"));
    title_->setText(banner.title);
    if (body_->text() != banner.body) body_->setText(banner.body);
    // The fill depends on banner_.over, so the widget itself has to be repainted besides its
    // labels.
    update();
}

QString BannerView::titleText() const { return title_->text(); }
QString BannerView::bodyText() const { return body_->text(); }

void BannerView::close() {
    if (onClose_) onClose_();
}

void BannerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without an active layer the shadow is painted here, and before the fill, which then covers
    // the part inside the shape.
    if (!shadow_->active()) shadow_->drawInto(p);
    p.fillPath(KitPaint::continuousRect(QRectF(rect()), 12),
               banner_.over ? Theme::negative() : colorFromHex(0xD98A1E));
}
