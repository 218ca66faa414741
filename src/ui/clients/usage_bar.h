#pragma once

// How much of a client's retainer allowance is used: the usage text, the warning (with a
// triangle once exceeded) and a bar in the usage colour. Large on the client's page, small
// on a card.

#include "model/stats_types.h"

#include <QWidget>

class KitLabel;
class QPainter;

// A capsule track in Theme.raised with a capsule of the colour from its leading edge, as wide
// as the track times the fraction clamped to 0…1.
void paintFillBar(QPainter& p, const QRectF& track, double fraction, const QColor& color);

class UsageBar : public QWidget {
    Q_OBJECT
public:
    UsageBar(const RetainerUsage& u, bool big, QWidget* parent = nullptr);
    void setUsage(const RetainerUsage& u);
    const RetainerUsage& usage() const { return u_; }

    // The part of the track that is filled, 0…1.
    double filled() const;
    QString warningText() const;
    bool showsTriangle() const;

private:
    void apply(const RetainerUsage& u);

    RetainerUsage u_;
    bool big_;
    KitLabel* text_ = nullptr;
    QWidget* warning_ = nullptr;
    QWidget* triangle_ = nullptr;
    KitLabel* warningLabel_ = nullptr;
    QWidget* bar_ = nullptr;
};
