#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// A small text badge: 11 pt on a rounded chip; bold in its colour on the colour at 14% when
// it has one (the text deepened or lightened where the colour would not read on its tint),
// else regular Theme.muted on Theme.chip.
class Tag : public QWidget {
    Q_OBJECT
public:
    explicit Tag(const QString& text, std::optional<QColor> color = std::nullopt,
                 QWidget* parent = nullptr);

    QString text() const { return text_; }
    std::optional<QColor> color() const { return color_; }
    void setText(const QString& text);
    void setColor(std::optional<QColor> color);

    QFont textFont() const;
    QColor textColor() const;
    QColor fillColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    std::optional<QColor> color_;
};
