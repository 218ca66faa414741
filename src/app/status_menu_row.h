#pragma once

// An information row of the classic status menu, drawn by itself: an optional dot in its
// colour, then the text in the interface font (bold for the header; equal-width digits for
// the figures) in the row's own colour. A click on it closes the menu.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <QWidgetAction>

#include <optional>

class StatusMenuRow : public QWidget {
    Q_OBJECT
  public:
    // Where the text starts: in line with the titles of the menu's command rows.
    static constexpr int textLeft = 28;

    explicit StatusMenuRow(QWidget* parent = nullptr);

    void setLine(const QString& text, std::optional<QColor> dot, const QFont& font, const QColor& color);
    const QString& text() const { return text_; }
    const QFont& textFont() const { return font_; }
    const QColor& textColor() const { return color_; }
    const std::optional<QColor>& dot() const { return dot_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QString text_;
    std::optional<QColor> dot_;
    QFont font_;
    QColor color_;
    bool hovered_ = false;
};

// The menu action that shows a StatusMenuRow; its text and icon are kept too, for trays that
// show the menu themselves.
class StatusMenuRowAction : public QWidgetAction {
    Q_OBJECT
  public:
    explicit StatusMenuRowAction(QObject* parent);
    StatusMenuRow* row() const { return row_; }

  private:
    StatusMenuRow* row_;
};
