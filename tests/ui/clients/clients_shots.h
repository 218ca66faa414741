#pragma once

// Event settling and dark/light screenshots of the Clients page's views.

#include "foundation/theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace ClientsShots {

inline void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Saves the view at the size as <name>-dark.png and <name>-light.png.
inline void shoot(QWidget* view, const QString& name, QSize size = QSize(760, 520)) {
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + QStringLiteral("/clients");
    QDir().mkpath(dir);
    view->resize(size);
    for (bool dark : {true, false}) {
        Theme::ScopedAppearance look(dark);
        settle();
        // The page is drawn over the window's background, as in the main window.
        QPixmap shot(view->size());
        shot.fill(Theme::bg());
        view->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        shot.save(dir + QLatin1Char('/') + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    }
}

}  // namespace ClientsShots
