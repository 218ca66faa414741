#include "app/app_appearance.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace AppAppearance {

QPalette palette(bool dark) {
    Theme::ScopedAppearance scoped(dark);
    QPalette p;
    const QColor window = Theme::nsBG();
    const QColor text = Theme::text();
    const QColor muted = Theme::muted();
    const QColor dim = Theme::dim();
    auto both = [&p](QPalette::ColorRole role, const QColor& color) {
        p.setColor(QPalette::Active, role, color);
        p.setColor(QPalette::Inactive, role, color);
    };
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::Base, Theme::well());
        p.setColor(group, QPalette::AlternateBase, Theme::panel());
        p.setColor(group, QPalette::Button, Theme::raised());
        p.setColor(group, QPalette::ToolTipBase, Theme::raised());
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::Light, Theme::borderHover());
        p.setColor(group, QPalette::Midlight, Theme::border());
        p.setColor(group, QPalette::Mid, Theme::border());
        p.setColor(group, QPalette::Dark, Theme::shadow());
        p.setColor(group, QPalette::Shadow, Theme::shadowStrong());
        p.setColor(group, QPalette::PlaceholderText, dim);
        p.setColor(group, QPalette::Link, Theme::pause());
        p.setColor(group, QPalette::BrightText, Theme::negative());
    }
    both(QPalette::WindowText, text);
    both(QPalette::Text, text);
    both(QPalette::ButtonText, text);
    both(QPalette::Highlight, Theme::pause());
    both(QPalette::HighlightedText, QColor(Qt::white));
    // Disabled text is what the status menu uses for its secondary label colour.
    p.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    p.setColor(QPalette::Disabled, QPalette::Text, dim);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, dim);
    p.setColor(QPalette::Disabled, QPalette::Highlight, Theme::chip());
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, dim);
    return p;
}

void apply(bool dark) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    KitFont::ensureLoaded();
    const QFont font = KitFont::font(13);
    if (QApplication::font() != font) QApplication::setFont(font);
    const QPalette p = palette(dark);
    if (QApplication::palette() != p) QApplication::setPalette(p);
    for (QWidget* top : QApplication::topLevelWidgets()) top->update();
}

}  // namespace AppAppearance
