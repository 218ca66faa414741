/*
 * Holds the state of one floating tip card, and measures, places and paints it inside a grid row.
 * Showing and hiding only change that state and announce it by signals; drawing waits for a paint
 * call. The rectangle queries and the painting each wrap the text and add up the rows afresh
 * through the same helpers, so they agree only while they use the same fonts, gaps and margins.
 */
#include "ui/calendar/hover_tips.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/shadow_layer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

// The point is stored before either signal goes out, so a listener to contentChanged() already
// reads the new position. An unset text differs even from an empty one, so the first call after
// hide() always counts as a change.
void HoverTips::show(const QString& text, const QString& title, const std::vector<TipTask>& tasks, QPointF at) {
    bool changed = false;
    if (text_ != text) text_ = text, changed = true;
    if (title_ != title) title_ = title, changed = true;
    if (tasks_ != tasks) tasks_ = tasks, changed = true;
    point_ = at;
    if (changed) emit contentChanged();
    emit pointChanged();
}

// Clearing the text alone marks the tip as hidden; title and tasks stay behind. A second call in a
// row emits nothing.
void HoverTips::hide() {
    if (!text_) return;
    text_.reset();
    emit contentChanged();
}

QPointF HoverTips::cardOrigin(double w, double h) const {
    // The card stops at the row's right edge: for w = 700 and a pointer at x = 600 this is
    // min(470, 614) = 470.
    const double x = std::min(std::max(w - cardWidth, 0.0), point_.x() + 14);
    const double n = static_cast<double>(tasks_.size());
    // Chooses the side by an estimate, not the measured height. With h = 600 and two tasks, a
    // pointer at 100 needs 222 and the card goes below at 116; one at 500 needs 622, so it goes
    // above at 420.
    const double y = h > point_.y() + 90 + 16 * n ? point_.y() + 16 : std::max(point_.y() - 80, 0.0);
    return {x, y};
}

namespace {
constexpr double lineSpacing = 2;
constexpr double shadowBlur = 10;
const QPointF shadowOffset(0, 4);

// The free text wrapped to the card's inner width, with two points between its lines.
struct WrappedText {
    std::vector<std::pair<QString, double>> lines;  // each line's text and its top
    double height = 0;
};

// The gap is added before each line but the first: at a font height of 13, three lines have tops
// 0, 15 and 30 and a height of 43.
WrappedText wrap(const QString& text, const QFont& font, double width) {
    WrappedText out;
    const QFontMetricsF fm(font);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& para : paragraphs) {
        QTextLayout layout(para, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (!out.lines.empty()) out.height += lineSpacing;
            out.lines.emplace_back(para.mid(line.textStart(), line.textLength()).trimmed(), out.height);
            out.height += fm.height();
            any = true;
        }
        layout.endLayout();
        if (!any) {  // an empty paragraph keeps its line
            if (!out.lines.empty()) out.height += lineSpacing;
            out.lines.emplace_back(QString(), out.height);
            out.height += fm.height();
        }
    }
    return out;
}

// The wrapped text counts as one row. A title of 14, two tasks of 13 and a text of 28 give 68 + 3
// * 4 = 80, and paint() has to step by the same amounts.
double contentHeight(const HoverTips& tips, const WrappedText& text, const QFont& titleFont, const QFont& taskFont) {
    std::vector<double> rows;
    if (!tips.title().isEmpty()) rows.push_back(QFontMetricsF(titleFont).height());
    for (size_t i = 0; i < tips.tasks().size(); ++i) rows.push_back(QFontMetricsF(taskFont).height());
    if (tips.text() && !tips.text()->isEmpty()) rows.push_back(text.height);
    double content = 0;
    for (double r : rows) content += r;
    if (!rows.empty()) content += 4 * static_cast<double>(rows.size() - 1);
    return content;
}

QFont titleFont() { return KitFont::font(11.5, QFont::Bold); }
QFont taskFont() { return KitFont::font(11); }
QFont textFont() { return KitFont::font(10.5); }
constexpr double inner = HoverTips::cardWidth - 18;
}  // namespace

QRectF HoverTips::cardRect(QPointF origin, double w, double h) const {
    if (!text_) return {};
    const WrappedText text = wrap(*text_, textFont(), inner);
    const double content = contentHeight(*this, text, titleFont(), taskFont());
    return QRectF(origin + cardOrigin(w, h), QSizeF(cardWidth, content + 14));
}

// The shadow lies 4 points lower than the card, so both rectangles are joined before the blur's
// reach is added on every side.
QRectF HoverTips::paintedRect(QPointF origin, double w, double h) const {
    const QRectF card = cardRect(origin, w, h);
    if (card.isEmpty()) return {};
    const double reach = Shadow::reach(shadowBlur) + 1;
    return card.united(card.translated(shadowOffset)).adjusted(-reach, -reach, reach, reach);
}

void HoverTips::paint(QPainter& p, QPointF origin, double w, double h) const {
    if (!text_) return;
    const QFont tf = titleFont(), kf = taskFont(), xf = textFont();
    const WrappedText text = wrap(*text_, xf, inner);
    const QRectF card(origin + cardOrigin(w, h), QSizeF(cardWidth, contentHeight(*this, text, tf, kf) + 14));

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    Shadow::paint(p, card, 8, shadowBlur, shadowOffset, QColor(0, 0, 0, 128));
    p.fillPath(KitPaint::continuousRect(card, 8), Theme::raised());
    KitPaint::strokeInside(p, card, 8, Theme::border(), 1);
    double y = card.top() + 7;
    const double x = card.left() + 9;
    if (!title_.isEmpty()) {
        p.setFont(tf);
        p.setPen(Theme::text());
        const double lh = QFontMetricsF(tf).height();
        p.drawText(QRectF(x, y, inner, lh), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(tf).elidedText(title_, Qt::ElideRight, inner));
        y += lh + 4;
    }
    for (const TipTask& t : tasks_) {
        const double lh = QFontMetricsF(kf).height();
        p.setPen(Qt::NoPen);
        p.setBrush(t.color);
        p.drawEllipse(QRectF(x, y + (lh - 7) / 2, 7, 7));
        p.setFont(kf);
        p.setPen(Theme::text());
        p.drawText(QRectF(x + 13, y, inner - 13, lh), Qt::AlignLeft | Qt::AlignVCenter, t.text);
        y += lh + 4;
    }
    if (!text_->isEmpty()) {
        p.setFont(xf);
        p.setPen(Theme::muted());
        const double lh = QFontMetricsF(xf).height();
        for (const auto& [line, top] : text.lines)
            p.drawText(QRectF(x, y + top, inner, lh), Qt::AlignLeft | Qt::AlignVCenter, line);
    }
    p.restore();
}
