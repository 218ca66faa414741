#include "ui/kit/native_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QPoint>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Menu texts treat "&" as a mnemonic marker; titles are shown exactly as given.
QString literal(const QString& title) {
    QString text = title;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

void fillMenu(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        if (!entry.title) {
            menu->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (entry.children) {
            // A submenu belongs to its parent menu and goes with it.
            QMenu* sub = menu->addMenu(literal(*entry.title));
            fillMenu(sub, *entry.children);
            action = sub->menuAction();
        } else {
            action = menu->addAction(literal(*entry.title));
            if (entry.action) {
                // The connection owns a copy of the callback for as long as the item
                // exists; choosing the item hands a further copy to the main queue,
                // which keeps it alive until it has run.
                std::function<void()> callback = entry.action;
                QObject::connect(action, &QAction::triggered, QCoreApplication::instance(),
                                 [callback]() {
                                     QTimer::singleShot(0, QCoreApplication::instance(), callback);
                                 });
            }
        }
        // Only a checked item is checkable, so an unchecked one shows no empty box.
        action->setCheckable(entry.checked);
        action->setChecked(entry.checked);
        action->setEnabled(entry.enabled);
        action->setShortcut({});
    }
}

}  // namespace

QMenu* buildMenu(const std::vector<MenuEntry>& entries, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setSeparatorsCollapsible(false);
    menu->setToolTipsVisible(false);
    fillMenu(menu, entries);
    return menu;
}

void popUpMenu(const std::vector<MenuEntry>& entries) { popUpMenu(entries, QCursor::pos()); }

void popUpMenu(const std::vector<MenuEntry>& entries, const QPoint& globalPos) {
    if (entries.empty()) return;
    // No parent: the menu must not be destroyed along with a view that is rebuilt while
    // it is open, and it is released as soon as it has closed.
    std::unique_ptr<QMenu> menu(buildMenu(entries));
    menu->exec(globalPos);
}
