#pragma once

// The one-page A4 overview of a project, drawn as PDF with QPainter on QPdfWriter. The page is
// laid out in PDF points with the origin at the top-left corner and y growing downward; a text
// position is the top-left corner of the drawn text.

#include "foundation/category.h"
#include "report/report_data.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class QPainter;

// A colour code as a number: blanks around it and every "#" removed, then exactly six
// hexadecimal digits; anything else gives none.
std::optional<quint32> hexValue(const QString& text);
// "#" and six upper-case hexadecimal digits of the colour in sRGB.
QString hexString(const QColor& color);

namespace ReportPDF {

inline constexpr double pageWidth = 595.28;
inline constexpr double pageHeight = 841.89;
inline constexpr double dayLogEnd = 769.89;

// One row of the day log: a day, or a week from its Monday.
struct LogRow {
    QString label;
    QString detail;
    std::vector<std::pair<Category, double>> segments;  // tasks above 0 s, in task order
    double total = 0;
};

// The whole overview as one A4 page of PDF bytes; none when no PDF could be made. now dates
// the top bar (the current time when absent).
std::optional<QByteArray> data(const ReportData& data, const ReportOptions& options,
                               std::optional<double> now = std::nullopt);
// The same page drawn at `dpi`, the screen's logical resolution (screenDpi()). Runs on any
// thread: it touches no screen or widget (the logo is drawn into an image, fonts are shared).
std::optional<QByteArray> data(const ReportData& data, const ReportOptions& options, std::optional<double> now,
                               double dpi);
// The primary screen's logical dots per inch, 96 without a screen. The main thread's.
double screenDpi();

// The heights the page is planned with, so that no section is drawn over another.
double costSectionHeight(const ReportData& data, const ReportOptions& options);
double splitBoxHeight(const ReportData& data, const ReportOptions& options);
// Whether the total to charge and the two parts it is printed beside (project work and extras)
// are written to the cent: when the extras card is drawn and the parts in the page's usual
// money form would not add up to the total as printed.
bool totalInCents(const ReportData& data, const ReportOptions& options);
// The money of the total to charge, of project work and of the extras: to the cent when
// `cents`, else as money() writes it.
QString totalMoney(double amount, bool cents);
// Whether the split box is part of the export (it is still left out where it does not fit).
bool showsSplitBox(const ReportData& data, const ReportOptions& options);

// The week rows of a list of days, oldest week first. Weeks start on Monday.
std::vector<LogRow> weekRows(const std::vector<ReportDay>& days);

// How the day log fits from..until: nothing, one row per day, or one per week with the most
// recent weeks kept. Exposed for the tests.
struct LogLayout {
    bool drawn = false;
    bool weekMode = false;
    std::vector<LogRow> rows;
    int allWeeks = 0;
    int leftOut = 0;  // earlier weeks left out
};
LogLayout dayLogLayout(const ReportData& data, double from, double until);

// A text style of the page: font, colour, and whether digits sit in equal-width cells.
struct TextStyle {
    QFont font;
    QColor color;
    bool digits = false;
};

// The pieces the sections share; they draw on the painter set up by data().
namespace Draw {
// The interface font at size points; kerning is extra space between characters in points.
QFont font(double size, QFont::Weight weight, double kerning = 0);
TextStyle style(double size, QFont::Weight weight, const QColor& color, bool digits = false,
                double kerning = 0);
// The width of the text in the style's font (without kerning).
double width(const QString& text, const QFont& font);
double width(const QString& text, const TextStyle& style);
void text(QPainter& p, const QString& text, QPointF at, const TextStyle& style);
void textRight(QPainter& p, const QString& text, double right, double y, const TextStyle& style);
void textCentred(QPainter& p, const QString& text, double centreX, double y, const TextStyle& style);
// An upper-case caption, semibold 7.5 with kerning 1.1, faint unless another colour is given.
void cap(QPainter& p, const QString& text, QPointF at, std::optional<QColor> color = std::nullopt);
// The background of a cost card: an amber gradient with a thin amber edge.
void amberCard(QPainter& p, const QRectF& frame);
// A card's heading line at the inner left edge; returns the top of the card's first line.
double cardHead(QPainter& p, const QString& title, const QString& detail, double y);
}  // namespace Draw

// The palette of the page.
namespace Colors {
QColor ink();
QColor soft();
QColor faint();
QColor line();
QColor track();
QColor green();
QColor amberTop();
QColor amberBottom();
QColor amberEdge();
QColor amberRule();
QColor amberHair();
QColor amberBar();
QColor amberInk();
QColor amberIcon();
QColor amberIconBack();
QColor redBar();
QColor redBarDeep();
QColor redInk();
QColor greenBarSoft();
QColor greenBar();
QColor legendTrack();
QColor greenWash();
QColor greenEdge();
}  // namespace Colors

// The sections, each drawn from its top y; they return the y below them.
double topBar(QPainter& p, double now);
double costSection(QPainter& p, const ReportData& data, const ReportOptions& options, double y);
double splitBox(QPainter& p, const ReportData& data, const ReportOptions& options, double y);
void dayLog(QPainter& p, const ReportData& data, double from, double until);

// The faint warm noise tile of the page background (160 × 160 px, the same every time).
const QImage& grainTile();

}  // namespace ReportPDF
