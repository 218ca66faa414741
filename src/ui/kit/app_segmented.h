#pragma once

#include "ui/kit/binding.h"

#include <QVariant>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

// A segmented control that picks one value from a short list of (value, title) pairs,
// bound to its owner's state. A click writes the segment's value, also when it is already
// selected; the selection is drawn at once, without animation. Segments share the width
// equally; the control sits in a well (radius 9) with the selected segment raised.
class AppSegmented : public QWidget {
    Q_OBJECT
public:
    using Item = std::pair<QVariant, QString>;

    AppSegmented(std::vector<Item> items, Binding<QVariant> selection,
                 std::optional<double> width = std::nullopt, QWidget* parent = nullptr);

    // Typed form: values of any type that QVariant holds and compares.
    template <class T>
    static AppSegmented* make(const std::vector<std::pair<T, QString>>& items, Binding<T> selection,
                              std::optional<double> width = std::nullopt, QWidget* parent = nullptr) {
        std::vector<Item> v;
        for (const auto& [value, title] : items) v.emplace_back(QVariant::fromValue(value), title);
        Binding<QVariant> b{[selection] { return QVariant::fromValue(selection.value()); },
                            [selection](const QVariant& x) { selection.write(x.value<T>()); }};
        return new AppSegmented(std::move(v), std::move(b), width, parent);
    }

    const std::vector<Item>& items() const { return items_; }
    // Whether segment i is on now (its value equals the selection).
    bool isOn(int i) const;
    // The rectangle of segment i.
    QRectF segmentRect(int i) const;
    // Clicks segment i (what a mouse click on it does).
    void select(int i);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int segmentAt(const QPointF& pos) const;

    std::vector<Item> items_;
    Binding<QVariant> selection_;
    int pressed_ = -1;
};
