#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class ShadowLayer;
class Eyebrow;

// One titled section of a sheet: an optional Eyebrow label above the content, padded 14
// left and right and 12 above and below, at least minHeight tall with the content at the top
// leading corner, on a card (radius 12) or, with a tint, on the tint at 9% with a 32% edge.
class SheetCard : public QWidget {
    Q_OBJECT
public:
    explicit SheetCard(std::optional<QString> label = std::nullopt,
                       std::optional<QColor> tint = std::nullopt, double minHeight = 0,
                       QWidget* content = nullptr, QWidget* parent = nullptr);

    // Adds a piece of content below the ones already there.
    void addWidget(QWidget* widget);
    void addLayout(QLayout* layout);
    QVBoxLayout* contentLayout() const { return content_; }
    Eyebrow* labelView() const { return eyebrow_; }
    std::optional<QColor> tint() const { return tint_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void draw(QPainter& p);

    std::optional<QColor> tint_;
    QVBoxLayout* content_ = nullptr;
    Eyebrow* eyebrow_ = nullptr;
    ShadowLayer* layer_ = nullptr;
};
