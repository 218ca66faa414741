#pragma once

#include <QWidget>

// The small upper-case heading above sections: 10 pt semibold, monospaced design,
// letter spacing 1.2, Theme.dim, one line.
class Eyebrow : public QWidget {
    Q_OBJECT
public:
    explicit Eyebrow(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    // The text as drawn.
    QString shownText() const { return text_.toUpper(); }

    static QFont eyebrowFont();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};
