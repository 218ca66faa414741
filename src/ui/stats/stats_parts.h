#pragma once

// Small views the stats page shares with the other figure pages: the two-line page
// heading, the segmented switch in a sunken well, the key-figure and small cards and the
// right-aligned column heading.

#include "model/stats_types.h"
#include "ui/kit/card_background.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// An eyebrow over a 22 pt bold title.
QWidget* pageTitle(const QString& eyebrow, const QString& title, QWidget* parent = nullptr);

// Side-by-side choices in a well; the chosen one sits raised. A click reports the index;
// the owner changes the selection.
class SegmentedWell : public QWidget {
    Q_OBJECT
public:
    SegmentedWell(QStringList labels, int selected, std::function<void(int)> onPick, QWidget* parent = nullptr);
    const QStringList& labels() const { return labels_; }
    int selected() const { return selected_; }
    void setSelected(int index);
    void pick(int index);
    // Draws the well at a fraction of its size (its owner aligns it).
    void setScale(double scale);
    double scale() const { return scale_; }
    // Where choice i sits, in the well's coordinates.
    QRectF segmentRect(int index) const { return segment(index); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF segment(int i) const;
    QStringList labels_;
    int selected_;
    std::function<void(int)> onPick_;
    double scale_ = 1.0;
};

// A card of the kit's look (not strong, no hover) holding a column padded h and v.
CardBackground* paddedCard(double radius, int h, int v, int spacing, QVBoxLayout** content, QWidget* parent);

class KitLabel;

// A key-figure card: the title, the value large and the change with the sub line. The
// figures update in place.
class KpiCard : public CardBackground {
    Q_OBJECT
public:
    KpiCard(const QString& title, bool moneyColor, QWidget* parent = nullptr);
    void set(const QString& value, const std::optional<ChangeText>& change, const QString& sub);
    KitLabel* valueLabel() const { return value_; }
    KitLabel* changeLabel() const { return change_; }
    KitLabel* subLabel() const { return sub_; }

private:
    KitLabel* value_ = nullptr;
    KitLabel* change_ = nullptr;
    KitLabel* sub_ = nullptr;
    bool up_ = true;
};

// A small card: the title, the value and one line under it, updated in place.
class SmallCard : public CardBackground {
    Q_OBJECT
public:
    SmallCard(const QString& title, QWidget* parent = nullptr);
    void set(const QString& value, const QString& sub);
    KitLabel* valueLabel() const { return value_; }
    KitLabel* subLabel() const { return sub_; }

private:
    KitLabel* value_ = nullptr;
    KitLabel* sub_ = nullptr;
};

QWidget* columnHead(const QString& text, int width, QWidget* parent = nullptr);
