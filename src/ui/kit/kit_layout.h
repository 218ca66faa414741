#pragma once

// Boxes for laying out views: no margins unless given, the spacing asked for, installed on the
// owner when there is one.

#include <QBoxLayout>
#include <QMargins>
#include <QWidget>

namespace KitLayout {

inline QHBoxLayout* hbox(int spacing, QWidget* owner = nullptr, QMargins margins = {}) {
    auto* l = new QHBoxLayout(owner);
    l->setContentsMargins(margins);
    l->setSpacing(spacing);
    return l;
}

inline QVBoxLayout* vbox(int spacing, QWidget* owner = nullptr, QMargins margins = {}) {
    auto* l = new QVBoxLayout(owner);
    l->setContentsMargins(margins);
    l->setSpacing(spacing);
    return l;
}

}  // namespace KitLayout
