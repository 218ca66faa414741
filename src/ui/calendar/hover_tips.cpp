#include "ui/calendar/hover_tips.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

void HoverTips::show(const QString& text, const QString& title, const std::vector<TipTask>& tasks, QPointF at) {
    bool changed = false;
    if (text_ != text) text_ = text, changed = true;
    if (title_ != title) title_ = title, changed = true;
    if (tasks_ != tasks) tasks_ = tasks, changed = true;
    point_ = at;
    if (changed) emit contentChanged();
    emit pointChanged();
}

void HoverTips::hide() {
    if (!text_) return;
    text_.reset();
    emit contentChanged();
}

QPointF HoverTips::cardOrigin(double w, double h) const {
    const double x = std::min(std::max(w - cardWidth, 0.0), point_.x() + 14);
    const double n = static_cast<double>(tasks_.size());
    const double y = h > point_.y() + 90 + 16 * n ? point_.y() + 16 : std::max(point_.y() - 80, 0.0);
    return {x, y};
}

void HoverTips::paint(QPainter& p, QPointF origin, double w, double h) const {
    if (!text_) return;
    const QFont titleFont = KitFont::font(11.5, QFont::Bold);
    const QFont taskFont = KitFont::font(11);
    const QFont textFont = KitFont::font(10.5);
    const double inner = cardWidth - 18;
    const QRectF textBounds = QFontMetricsF(textFont).boundingRect(QRectF(0, 0, inner, 10000),
                                                                   Qt::TextWordWrap, *text_);
    std::vector<double> rows;
    if (!title_.isEmpty()) rows.push_back(QFontMetricsF(titleFont).height());
    for (size_t i = 0; i < tasks_.size(); ++i) rows.push_back(QFontMetricsF(taskFont).height());
    if (!text_->isEmpty()) rows.push_back(textBounds.height());
    double content = 0;
    for (double r : rows) content += r;
    if (!rows.empty()) content += 4 * static_cast<double>(rows.size() - 1);
    const QPointF at = origin + cardOrigin(w, h);
    const QRectF card(at, QSizeF(cardWidth, content + 14));

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::continuousRect(card.translated(0, 4), 8), QColor(0, 0, 0, 60));
    p.fillPath(KitPaint::continuousRect(card, 8), Theme::raised());
    KitPaint::strokeInside(p, card, 8, Theme::border(), 1);
    double y = card.top() + 7;
    const double x = card.left() + 9;
    if (!title_.isEmpty()) {
        p.setFont(titleFont);
        p.setPen(Theme::text());
        const double lh = QFontMetricsF(titleFont).height();
        p.drawText(QRectF(x, y, inner, lh), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(titleFont).elidedText(title_, Qt::ElideRight, inner));
        y += lh + 4;
    }
    for (const TipTask& t : tasks_) {
        const double lh = QFontMetricsF(taskFont).height();
        p.setPen(Qt::NoPen);
        p.setBrush(t.color);
        p.drawEllipse(QRectF(x, y + (lh - 7) / 2, 7, 7));
        p.setFont(taskFont);
        p.setPen(Theme::text());
        p.drawText(QRectF(x + 13, y, inner - 13, lh), Qt::AlignLeft | Qt::AlignVCenter, t.text);
        y += lh + 4;
    }
    if (!text_->isEmpty()) {
        p.setFont(textFont);
        p.setPen(Theme::muted());
        p.drawText(QRectF(x, y, inner, textBounds.height()), Qt::TextWordWrap, *text_);
    }
    p.restore();
}
