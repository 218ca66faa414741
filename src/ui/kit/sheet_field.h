#pragma once

#include "ui/kit/binding.h"

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class KitLabel;

// A one-line text field in a sunken well (radius 8, Theme.well, 1 pt Theme.border), 30 pt
// high, with an optional unit after the text that is never shortened. Every edit is written
// through the binding at once. The field does not parse; with a check it shows the check's
// reason for its text (a red border, the reason in red at the field's end, also as its tool
// tip) until the text is fine. The reason takes only the room the typed text leaves, shrinking
// and then shortening, so the text is never covered or pushed out of sight. A click anywhere
// in the field, also on the unit or the reason, puts the cursor there.
class SheetField : public QWidget {
    Q_OBJECT
public:
    SheetField(const QString& placeholder, Binding<QString> text, const QString& unit = QString(),
               std::optional<double> width = std::nullopt, QWidget* parent = nullptr);

    // Re-reads the bound text. The field also does so whenever it shows or paints, so it
    // always draws what the binding holds.
    void sync();
    void setUnit(const QString& unit);
    // What is wrong with a text, empty when nothing is.
    using Check = std::function<QString(const QString&)>;
    void setCheck(Check check);
    // The reason shown now, empty when the text is fine.
    QString problem() const { return problem_; }

    QLineEdit* lineEdit() const { return edit_; }
    KitLabel* unitLabel() const { return unit_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void applyPalette();
    void recheck();
    // Lays out the unit or the reason at the field's end.
    void placeEnd();

    Binding<QString> text_;
    Check check_;
    QString problem_;
    QString unitText_;
    QLineEdit* edit_ = nullptr;
    KitLabel* unit_ = nullptr;
    QHBoxLayout* row_ = nullptr;
};
