/*
 * Builds one palette per appearance from the theme's colours and installs it on the running
 * application together with a padded Fusion style and the interface font. apply() can be called
 * again at any time: the style is installed once, while the font and palette are replaced only
 * when they differ. The style wrapper changes just the menu items that show keys and leaves
 * everything else to Fusion.
 */
#include "app/app_appearance.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace AppAppearance {

QPalette palette(bool dark) {
    // Comes before the first Theme call, because the colours below are read for `dark` while this
    // object is alive.
    Theme::ScopedAppearance scoped(dark);
    QPalette p;
    const QColor window = Theme::nsBG();
    const QColor text = Theme::text();
    const QColor muted = Theme::muted();
    const QColor dim = Theme::dim();
    // Leaves the Disabled group out: the five roles set through it get their own disabled colours
    // at the end.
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

namespace {

// Fusion draws a menu's keys from the end of the longest title to the menu's very edge, so a
// longer key name ("Meta+Ctrl+S") is cut there. Menu items get `room` more width, and the keys
// of the items that show any start that much further in.
class MenuKeyRoom : public QProxyStyle {
  public:
    static constexpr int room = 16;
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        // Must grow by the same amount drawControl moves the keys: an item measured at 200 wide
        // becomes 216, and its keys start 16 further left, so they stay clear of the title.
        if (type == CT_MenuItem && showsKeys(option)) s.rwidth() += room;
        return s;
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem && showsKeys(option)) {
            // The caller's option is const, so a copy is changed. The cast cannot give null here,
            // since showsKeys has already made it.
            QStyleOptionMenuItem item(*qstyleoption_cast<const QStyleOptionMenuItem*>(option));
            item.reservedShortcutWidth += room;
            QProxyStyle::drawControl(element, &item, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

  private:
    // Qt separates an item's title from its keys with a tab, as in "Save\tCtrl+S". A null option
    // or one of another type gives false.
    static bool showsKeys(const QStyleOption* option) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        return item && item->text.contains(QLatin1Char('\t'));
    }
};

}  // namespace

void apply(bool dark) {
    // Style, font and palette belong to QApplication, so without one, or with only a core or GUI
    // application, nothing is done.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // Keeps a second call from building the style again. The proxy owns the Fusion style and the
    // application owns the proxy. If Fusion cannot be created, the current style stays and the
    // font and palette are still applied.
    if (!dynamic_cast<MenuKeyRoom*>(QApplication::style()))
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(new MenuKeyRoom(fusion));
    KitFont::ensureLoaded();
    const QFont font = KitFont::font(13);
    // Setting a font or palette notifies the widgets, so equal values are skipped.
    if (QApplication::font() != font) QApplication::setFont(font);
    const QPalette p = palette(dark);
    if (QApplication::palette() != p) QApplication::setPalette(p);
    // Repaints even when the palette compared equal, for widgets that read theme colours as they
    // paint.
    for (QWidget* top : QApplication::topLevelWidgets()) top->update();
}

}  // namespace AppAppearance
