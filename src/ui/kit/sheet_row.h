#pragma once

#include <QWidget>

class KitLabel;
class QHBoxLayout;

// A labelled line inside a sheet card: the label in 13 pt Theme.muted in a slot 86 pt wide
// (an empty label keeps the slot), then the content, 10 apart, at least 30 tall.
class SheetRow : public QWidget {
    Q_OBJECT
public:
    SheetRow(const QString& label, QWidget* content = nullptr, QWidget* parent = nullptr);

    void addWidget(QWidget* widget, int stretch = 0);
    void addStretch(int stretch = 1);
    QHBoxLayout* rowLayout() const { return row_; }
    KitLabel* label() const { return label_; }

private:
    QHBoxLayout* row_ = nullptr;
    KitLabel* label_ = nullptr;
};
