#include "ui/calendar/hour_grid.h"

#include "foundation/local_calendar.h"
#include "foundation/project_colors.h"
#include "foundation/settings.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"

#include <QLocale>
#include <QPainter>

HourGrid::HourGrid(AppModel& model, std::vector<double> days, double hourHeight, QWidget* parent)
    : QWidget(parent), model_(model), days_(std::move(days)), hourHeight_(hourHeight) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

void HourGrid::setDays(std::vector<double> days) {
    if (days == days_) return;
    days_ = std::move(days);
    update();
}

QSize HourGrid::sizeHint() const { return {600, static_cast<int>(headerHeight + 24 * hourHeight_ + 1)}; }

QSize HourGrid::minimumSizeHint() const { return {240, sizeHint().height()}; }

void HourGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const int n = static_cast<int>(days_.size());
    if (n == 0) return;
    const double colW = (w - gutter) / n;
    const double top = headerHeight;

    // Hour lines and labels.
    const QFont hourFont = KitFont::font(9, QFont::Normal, KitFont::Design::monospaced);
    p.setFont(hourFont);
    for (int h = 0; h <= 24; ++h) {
        const double y = top + h * hourHeight_;
        p.fillRect(QRectF(gutter, y, w - gutter, 1), KitPaint::faded(Theme::line(), h % 6 == 0 ? 1.0 : 0.5));
        if (h < 24 && h % 2 == 0) {
            p.setPen(Theme::dim());
            p.drawText(QRectF(0, y - 6, gutter - 6, 12), Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')));
        }
    }

    const bool byProject = Settings::shared().calColorByProject();
    const double selected = LocalCalendar::startOfDay(model_.calSelected());
    for (int i = 0; i < n; ++i) {
        const double x = gutter + i * colW;
        const double day = days_[static_cast<size_t>(i)];
        const double next = LocalCalendar::nextDay(day);
        // Header: weekday and day of the month.
        const QDateTime dt = LocalCalendar::toDateTime(day);
        const bool isSel = day == selected;
        p.setFont(KitFont::font(10, QFont::DemiBold));
        p.setPen(isSel ? Theme::text() : Theme::muted());
        p.drawText(QRectF(x, 2, colW, 16), Qt::AlignCenter, QLocale(QLocale::English).toString(dt, QStringLiteral("ddd d")));
        if (i > 0) p.fillRect(QRectF(x, top, 1, 24 * hourHeight_), KitPaint::faded(Theme::line(), 0.5));

        // The day's segments, placed by their local wall time.
        const auto& segs = n == 1 ? model_.calDaySegments() : model_.calWeekSegments();
        for (const SegmentRow& s : segs) {
            const double lo = std::max(s.start, day), hi = std::min(s.end, next);
            if (!(lo < hi)) continue;
            const QTime a = LocalCalendar::toDateTime(lo).time();
            const double y0 = top + a.msecsSinceStartOfDay() / 3600000.0 * hourHeight_;
            const double y1 = std::max(y0 + 2, y0 + (hi - lo) / 3600.0 * hourHeight_);
            const QColor c = byProject ? ProjectColors::color(s.project) : color(s.category);
            const QRectF block(x + 2, y0, colW - 4, std::min(y1, top + 24 * hourHeight_) - y0);
            p.fillPath(KitPaint::continuousRect(block, 3), KitPaint::faded(c, 0.85));
        }
    }
}
