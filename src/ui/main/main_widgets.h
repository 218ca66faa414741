#pragma once

#include "ui/kit/fill_box.h"

// Small pieces the main window's views share: a symbol drawn as a widget, a widget that
// paints a rounded fill behind its children, and layout shorthands.

#include "foundation/category.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;
class KitLabel;

// A system symbol in a colour resolved at paint time.
class SymbolView : public QWidget {
public:
    SymbolView(const QString& name, double pointSize, std::function<QColor()> color,
               QWidget* parent = nullptr);
    void setName(const QString& name);
    void setColor(std::function<QColor()> color);
    QString name() const { return name_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    double size_;
    std::function<QColor()> color_;
};

// A small chip in a task's colour: a symbol and a text on a tinted capsule.
class TaskChip : public QWidget {
public:
    TaskChip(const QString& icon, Category cat, const QString& text = QString(), QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Category cat_;
    KitLabel* text_ = nullptr;
};

QHBoxLayout* hbox(QWidget* owner, int spacing, QMargins margins = {});
QVBoxLayout* vbox(QWidget* owner, int spacing, QMargins margins = {});
// A label in the kit font.
KitLabel* label(const QString& text, double size, QFont::Weight weight,
                std::function<QColor()> color, bool mono = false);
// Shows or hides without a change when the state is already right.
void showIf(QWidget* widget, bool on);
// Takes a child out of sight and out of its layout now and deletes it on a later turn of the
// event loop: a refresh that runs while one of its buttons still has a menu open must not
// delete the button under that menu.
void retire(QWidget* widget);
// Sets a tooltip only when it differs.
void setTip(QWidget* widget, const QString& tip);
