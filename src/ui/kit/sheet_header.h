#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <optional>

class KitLabel;
class QHBoxLayout;

// The head of a sheet: an optional badge, then the kind in small accent capitals above the
// title (or "Choose a project" when the title is empty) and, when there is a dot or tags,
// a row of them.
class SheetHeader : public QWidget {
    Q_OBJECT
public:
    SheetHeader(const QString& kind, const QString& title,
                std::optional<QColor> dot = std::nullopt, const QStringList& tags = {},
                QWidget* badge = nullptr, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setTags(const QStringList& tags);
    void setDot(std::optional<QColor> dot);

    static QString placeholderTitle() { return QStringLiteral("Choose a project"); }

    KitLabel* kindLabel() const { return kind_; }
    KitLabel* titleLabel() const { return title_; }
    // The chip row, present only with a dot or tags.
    QWidget* chipRow() const { return chips_; }
    QWidget* badge() const { return badge_; }

private:
    void rebuildChips();

    QString titleText_;
    std::optional<QColor> dot_;
    QStringList tags_;
    KitLabel* kind_ = nullptr;
    KitLabel* title_ = nullptr;
    QWidget* chips_ = nullptr;
    QWidget* badge_ = nullptr;
};
