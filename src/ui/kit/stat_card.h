#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <optional>

class KitLabel;
class ShadowLayer;

// The small figure tile, 160 pt wide: an icon in a tinted square with an upper-case caption,
// a large value, a one-line note, a progress bar (always laid out, shown only with a
// fraction) and a chip row (always 16 pt high), so tiles in a row line up.
class StatCard : public QWidget {
    Q_OBJECT
public:
    StatCard(const QString& icon, const QString& label, const QString& value, const QString& note,
             QColor color, bool mono = false, bool valueColored = false,
             std::optional<double> fraction = std::nullopt,
             std::optional<QString> chip = std::nullopt, QWidget* parent = nullptr);

    static constexpr double tileWidth = 160;

    // Updates the figures in place (the tile is refreshed every second by its callers).
    void setValue(const QString& value);
    void setNote(const QString& note);
    void setFraction(std::optional<double> fraction);
    void setChip(std::optional<QString> chip);
    void setColor(QColor color);

    KitLabel* valueLabel() const { return value_; }
    KitLabel* noteLabel() const { return note_; }
    KitLabel* captionLabel() const { return caption_; }
    // The bar's fill (0…1) and whether it is drawn.
    double barFill() const;
    bool barShown() const { return fraction_.has_value(); }
    std::optional<QString> chip() const { return chip_; }

    static double clampFraction(std::optional<double> fraction);
    // The chip's amber tint and its text, which reads on it in either appearance.
    static QColor chipFill();
    static QColor chipText();
    // How many times the tile's background (shadow, fill, gradient, border) was rendered.
    int backgroundRenders() const { return renders_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The background comes from a picture made once per size, colours and pixel ratio: the
    // value changes every second and repaints the tile under it.
    void draw(QPainter& p);
    void drawBackground(QPainter& p) const;

    QString icon_;
    QColor color_;
    bool valueColored_;
    std::optional<double> fraction_;
    std::optional<QString> chip_;
    KitLabel* caption_ = nullptr;
    KitLabel* value_ = nullptr;
    KitLabel* note_ = nullptr;
    QWidget* iconBox_ = nullptr;
    QWidget* bar_ = nullptr;
    QWidget* chipRow_ = nullptr;
    ShadowLayer* layer_ = nullptr;
    struct Look {
        QSize size;
        QRgb color = 0, panel = 0, shadow = 0;
        qreal ratio = 0;
        bool operator==(const Look&) const = default;
    };
    Look look_;
    QPixmap background_;
    int renders_ = 0;
};
