#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

// One line of the hour grid's tip: a coloured dot and a text.
struct TipTask {
    QColor color;
    QString text;
    bool operator==(const TipTask&) const = default;
};

// The hour grid's one floating tip. Only what differs is reassigned, so a tip that merely
// follows the pointer announces only its point.
class HoverTips : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QString>& text() const { return text_; }
    const QString& title() const { return title_; }
    const std::vector<TipTask>& tasks() const { return tasks_; }
    QPointF point() const { return point_; }

    void show(const QString& text, const QString& title, const std::vector<TipTask>& tasks, QPointF at);
    void hide();

    // The card's top-left corner in a grid row of width w and height h.
    QPointF cardOrigin(double w, double h) const;
    // The card's rectangle for a grid row at origin (empty while no tip is shown), and the
    // area its drawing covers, shadow included.
    QRectF cardRect(QPointF origin, double w, double h) const;
    QRectF paintedRect(QPointF origin, double w, double h) const;
    // Draws the card (nothing while no tip is shown); origin is the grid row's top-left.
    void paint(QPainter& p, QPointF origin, double w, double h) const;

    static constexpr double cardWidth = 230;

signals:
    // The tip changed in something other than its point.
    void contentChanged();
    void pointChanged();

private:
    std::optional<QString> text_;
    QString title_;
    std::vector<TipTask> tasks_;
    QPointF point_;
};
