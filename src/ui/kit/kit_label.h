#pragma once

#include <QColor>
#include <QFont>
#include <QStaticText>
#include <QWidget>

#include <functional>
#include <optional>

// A one-line text drawn by the kit: its colour is resolved when it paints (pass a Theme
// accessor such as Theme::muted), it can shorten with an ellipsis, shrink down to a minimum
// scale before shortening, and draw its digits in equal-width cells for figures that change
// while shown. setText repaints only when the text differs, setColor only when the colour
// it resolves to does.
class KitLabel : public QWidget {
    Q_OBJECT
public:
    explicit KitLabel(const QString& text = QString(), QWidget* parent = nullptr);
    KitLabel(const QString& text, const QFont& font, std::function<QColor()> color,
             QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setTextFont(const QFont& font);
    QFont textFont() const { return font_; }
    void setColor(std::function<QColor()> color);
    void setFixedColor(const QColor& color);
    QColor color() const;
    void setElide(Qt::TextElideMode mode);
    Qt::TextElideMode elide() const { return elide_; }
    void setAlignment(Qt::Alignment align);
    // The smallest fraction of the font size the text may shrink to before it is shortened.
    void setMinimumScale(double scale);
    void setTabular(bool tabular);

    // The text as drawn at the current width, and the font size it is drawn at.
    QString shownText() const;
    double shownScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double naturalWidth(const QFont& f) const;
    // The text's width in its own font, measured once per text and font.
    double naturalWidth() const;
    double lineHeight() const;
    // What is drawn at the current width: the text (maybe shortened) and its scale.
    struct Shown {
        int width = -1;
        double scale = 1.0;
        QString text;
        QFont font;
        QStaticText laidOut;  // the text shaped once, drawn on every paint
    };
    const Shown& shown() const;
    // The text, font or a way of drawing changed: everything measured goes.
    void remeasure();

    QString text_;
    QFont font_;
    std::function<QColor()> color_;
    Qt::TextElideMode elide_ = Qt::ElideRight;
    Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignVCenter;
    double minScale_ = 1.0;
    bool tabular_ = false;
    mutable std::optional<double> natural_, height_;
    mutable Shown shown_;
};
