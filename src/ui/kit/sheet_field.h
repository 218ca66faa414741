#pragma once

#include "ui/kit/binding.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class KitLabel;

// A one-line text field in a sunken well (radius 8, Theme.well, 1 pt Theme.border), 30 pt
// high, with an optional unit after the text that is never shortened. Every edit is written
// through the binding at once; the field neither parses nor validates.
class SheetField : public QWidget {
    Q_OBJECT
public:
    SheetField(const QString& placeholder, Binding<QString> text, const QString& unit = QString(),
               std::optional<double> width = std::nullopt, QWidget* parent = nullptr);

    // Re-reads the bound text. The field also does so whenever it shows or paints, so it
    // always draws what the binding holds.
    void sync();
    void setUnit(const QString& unit);

    QLineEdit* lineEdit() const { return edit_; }
    KitLabel* unitLabel() const { return unit_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyPalette();

    Binding<QString> text_;
    QLineEdit* edit_ = nullptr;
    KitLabel* unit_ = nullptr;
};
