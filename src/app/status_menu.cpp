// The classic status menu: the live figures of the current project and the common commands.

#include "app/app_controller.h"
#include "app/menu_bar_popover.h"
#include "app/status_menu_row.h"
#include "foundation/brand.h"
#include "foundation/durations.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/kit_fonts.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QTimer>

namespace {

// A round dot of the menu's icon size in `color`.
QIcon dotIcon(const QColor& color) {
    // Drawn at 32 pixels and shown at ratio 2, so the icon takes 16 points. The 14-pixel dot has 9
    // pixels free on each side (9 + 14 + 9 = 32) and shows 7 points wide.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(9, 9, 14, 14));
    p.end();
    // Set only after painting: on a pixmap already at ratio 2 the painter would double its
    // coordinates, and the dot at 9 to 23 would land at 18 to 46, partly outside the 32 pixels.
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

QColor primaryLabel() { return QApplication::palette().color(QPalette::Active, QPalette::WindowText); }
// The disabled text colour serves as the dimmed one. Like the primary colour it is read from the
// palette on each call, so a changed palette shows at the next update.
QColor secondaryLabel() { return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText); }

}  // namespace

AppController::InfoLine AppController::infoLine(const QString& text, std::optional<QColor> dot, bool bold) {
    return InfoLine{text, dot, bold, primaryLabel()};
}

void AppController::applyInfoLine(QAction* item, const InfoLine& line) {
    if (!item) return;
    // Qt reads "&" as a mnemonic marker; info lines carry project names, shown as typed.
    const QString text = QString(line.text).replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (item->text() != text) item->setText(text);
    const QColor dot = line.dot.value_or(QColor());
    // An invalid colour stands for "no dot". The icon is rebuilt when the colour differs from the
    // one stored at the last call, or when the presence of an icon disagrees with the line;
    // otherwise the existing icon stays.
    if (item->property("dotColor").value<QColor>() != dot || item->icon().isNull() != !line.dot) {
        item->setIcon(line.dot ? dotIcon(*line.dot) : QIcon());
        item->setProperty("dotColor", dot);
    }
    const QFont font = line.bold ? KitFont::font(13, QFont::Bold) : KitFont::font(13);
    item->setFont(font);
    item->setProperty("textColor", line.color);
    // The drawn row gets the text as typed, while the action holds the escaped form: "R&D" is
    // "R&&D" in the action and "R&D" here. exportStatusMenu turns the action's text back for the
    // tray.
    if (auto* drawn = qobject_cast<StatusMenuRowAction*>(item)) drawn->row()->setLine(line.text, line.dot, font, line.color);
}

// The order of the rows built here, separators included, gives the ids the tray uses:
// exportStatusMenu numbers the actions from 1 and statusMenuTriggered looks up id - 1. Header is
// 1, state 2, the separator 3, today 4. Adding or removing actions between an export and a click
// would make the click hit another row.
void AppController::buildClassicMenu() {
    auto* menu = new QMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose, false);
    // The menu has no parent, so the controller's end deletes it. With the menu as the
    // connection's context, the connection goes away if the menu is deleted first.
    connect(this, &QObject::destroyed, menu, [menu] { delete menu; });
    classicMenu = menu;
    const QPointer<AppController> self(this);
    connect(menu, &QMenu::aboutToShow, this, [self, menu] {
        if (self) self->menuWillOpen(menu);
    });
    connect(menu, &QMenu::aboutToHide, this, [self, menu] {
        if (self) self->menuDidClose(menu);
    });

    auto info = [menu] {
        auto* a = new StatusMenuRowAction(menu);
        menu->addAction(a);
        a->setEnabled(true);
        return QPointer<QAction>(a);
    };
    // A command runs once the menu is gone, on the next turn of the main loop.
    auto command = [menu, self](const QString& title, void (AppController::*action)()) {
        QAction* a = menu->addAction(title);
        a->setShortcut(QKeySequence());
        QObject::connect(a, &QAction::triggered, menu, [self, action] {
            // The controller is the timer's context: if it is destroyed before the next turn, the
            // command does not run.
            QTimer::singleShot(0, self.data(), [self, action] {
                if (self) (self.data()->*action)();
            });
        });
        return QPointer<QAction>(a);
    };

    mHeader = info();
    mState = info();
    menu->addSeparator();
    mToday = info();
    mCats.clear();
    for (Category c : Categories::post) mCats[c] = info();
    mRevision = info();
    mAllTime = info();
    mBudget = info();
    menu->addSeparator();
    mPause = command(QStringLiteral("Pause Timer"), &AppController::menuPause);
    menu->addSeparator();
    command(QStringLiteral("Open Full Window"), &AppController::menuFull);
    command(QStringLiteral("Mini Timer"), &AppController::menuMini);
    command(QStringLiteral("New Project\u2026"), &AppController::menuNewProject);
    mNewRevision = command(QStringLiteral("New Revision\u2026"), &AppController::menuNewRevision);
    mAdmin = command(QStringLiteral("Add Admin Time\u2026"), &AppController::menuAdmin);
    mComplete = command(QStringLiteral("Mark Project as Completed"), &AppController::menuComplete);
    menu->addSeparator();
    command(QStringLiteral("Settings\u2026"), &AppController::openSettingsPage);
    command(QStringLiteral("Quit ") + Brand::name(), &AppController::menuQuit);
}

// Both branches write the same rows, so whatever one hides or disables the other has to show or
// enable again when a project opens or closes.
void AppController::updateMenu() {
    if (!classicMenu) return;
    AppModel& m = model();
    const TrackerStatus& status = m.status();
    const std::vector<QPointer<QAction>> infoRows = [&] {
        std::vector<QPointer<QAction>> rows{mToday};
        for (Category c : Categories::post) rows.push_back(mCats[c]);
        rows.push_back(mRevision);
        rows.push_back(mAllTime);
        rows.push_back(mBudget);
        return rows;
    }();
    const std::vector<QPointer<QAction>> liveCommands{mNewRevision, mAdmin, mComplete, mPause};

    if (status.project) {
        applyInfoLine(mHeader, infoLine(*status.project, std::nullopt, true));
        QString state = m.isCounting() ? capitalizedLabel(m.stateLabel()) + QStringLiteral(" \u2013 tracking")
                                       : status.message;
        // Unsaved time takes the place of the tracking state or status message, whichever was
        // chosen above.
        if (status.notSaved) state = *status.notSaved;
        applyInfoLine(mState, infoLine(state, m.liveColor(), false));
        applyInfoLine(mToday, infoLine(QStringLiteral("Today on this project   ") + m.timerText(), std::nullopt, false));
        const CatSeconds& today = m.liveToday();
        for (Category c : Categories::post) {
            const auto it = today.find(c);
            // A category without time today still gets its row, with zero, so no figure from an
            // earlier project stays in it.
            const double secs = it == today.end() ? 0 : it->second;
            applyInfoLine(mCats[c], infoLine(rawValue(c) + QStringLiteral("   ") + fmtHMS(secs), color(c), false));
        }
        if (const std::optional<RevisionStat>& revision = m.liveRevision())
            applyInfoLine(mRevision, infoLine(QStringLiteral("Current revision: ") + revision->title +
                                                  QStringLiteral("   ") + fmtHM(revision->total()),
                                              std::nullopt, false));
        else
            applyInfoLine(mRevision, infoLine(QStringLiteral("No revisions yet"), std::nullopt, false));
        applyInfoLine(mAllTime, infoLine(QStringLiteral("All time on this project   ") + fmtHM(m.liveAllTime()),
                                         std::nullopt, false));
        // This shows the budget row as well, so the decision to hide it has to come after.
        for (const QPointer<QAction>& row : infoRows)
            if (row) row->setVisible(true);

        const std::optional<BudgetSummary>& budget = m.liveBudget();
        const QString line = budget ? budget->line() : QString();
        if (mBudget) {
            if (!line.isEmpty()) {
                // A missing budget gives an empty line, so the budget is read here only when it
                // has a value.
                const QColor c = !budget->hasBudget() ? secondaryLabel()
                                 : budget->isOver()   ? Theme::negative()
                                                      : Theme::positive();
                applyInfoLine(mBudget, InfoLine{line, std::nullopt, false, c});
                // applyInfoLine has just set the regular weight on both the action and its drawn
                // row, so the heavier font must be given to both again afterwards.
                mBudget->setFont(KitFont::font(13, QFont::DemiBold));
                if (auto* drawn = qobject_cast<StatusMenuRowAction*>(mBudget.data()))
                    drawn->row()->setLine(line, std::nullopt, mBudget->font(), c);
                mBudget->setVisible(true);
            } else {
                mBudget->setVisible(false);
            }
        }
        for (const QPointer<QAction>& row : liveCommands)
            if (row) row->setEnabled(true);
        if (mComplete)
            mComplete->setText(status.state == TrackState::completed ? QStringLiteral("Reopen Project")
                                                                     : QStringLiteral("Mark Project as Completed"));
        if (mPause) mPause->setText(m.showPlay() ? QStringLiteral("Resume Timer") : QStringLiteral("Pause Timer"));
    } else {
        applyInfoLine(mHeader, infoLine(QStringLiteral("No project open"), std::nullopt, true));
        applyInfoLine(mState, infoLine(status.message, m.liveColor(), false));
        // The hidden rows keep their old text; the export passes their visibility on to the tray.
        for (const QPointer<QAction>& row : infoRows)
            if (row) row->setVisible(false);
        for (const QPointer<QAction>& row : liveCommands)
            if (row) row->setEnabled(false);
    }
    // Comes last because the tray gets a copy of the rows: a change made to an action after this
    // reaches it only with the next export.
    exportStatusMenu();
}
