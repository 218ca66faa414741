// Merging a project into another, removing a project and resetting all data. Each asks
// first; the store writes its backup before it changes anything.

#include "app/app_controller.h"
#include "app/text_input.h"
#include "foundation/durations.h"
#include "model/app_model.h"
#include "store/bulk_change.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <thread>

namespace {

// The merge question: a message with a pop-up list of the other projects.
std::optional<QString> runMergeDialog(const QString& title, const QString& message,
                                      const QStringList& candidates, int selected) {
    QDialog dialog;
    dialog.setWindowTitle(title);
    dialog.setModal(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(title);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);
    auto* text = new QLabel(message);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* list = new QComboBox;
    list->addItems(candidates);
    list->setFixedSize(300, 26);
    list->setCurrentIndex(selected);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox;
    QPushButton* merge = buttons->addButton(QStringLiteral("Merge"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    merge->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QString chosen = list->currentText();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

// The remove question: a warning with a check box that starts ticked.
std::optional<bool> runRemoveDialog(const QString& title, const QString& message,
                                    const QString& checkBox) {
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(title);
    box.setText(title);
    box.setInformativeText(message);
    box.setTextFormat(Qt::PlainText);
    auto* check = new QCheckBox(checkBox);
    check->setChecked(true);
    box.setCheckBox(check);
    QPushButton* remove = box.addButton(QStringLiteral("Remove"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(remove);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() != remove) return std::nullopt;
    return check->isChecked();
}

// A notice the user can only acknowledge.
AlertSpec okNotice(const QString& title, const QString& message) {
    AlertSpec spec;
    spec.title = title;
    spec.message = message;
    spec.buttons = {QStringLiteral("OK")};
    return spec;
}

// Another program held the database's write lock: no backup was tried and nothing changed.
const QString kBusy = QStringLiteral("The database is busy, so nothing was changed \u2013 try again.");

// The store's reason, as a paragraph of its own after the message; none when it gave none.
QString withReason(const QString& message, const std::shared_ptr<BulkChange>& change) {
    if (!change || change->problem().isEmpty()) return message;
    return message + QStringLiteral("\n\n") + change->problem() + QLatin1Char('.');
}

}  // namespace

void AppController::setUpBusyWindow(QProgressDialog& window, const QString& label, int maximum) const {
    window.setWindowTitle(QStringLiteral("Tarnvelle"));
    window.setLabelText(label);
    window.setCancelButton(nullptr);
    window.setRange(0, maximum);
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setWindowModality(Qt::ApplicationModal);
    window.setMinimumWidth(360);
    // Shown only when the work takes long enough to be noticed.
    window.setMinimumDuration(bulkProgressDelayMs);
}

void AppController::runBulkChange(const std::shared_ptr<BulkChange>& change, const QString& changing) {
    bulkChangeRunning = true;
    if (bulkChangeStarting) bulkChangeStarting(*change);

    QProgressDialog progress;
    setUpBusyWindow(progress, QStringLiteral("Saving a backup copy\u2026"), 100);

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(30);
    bool updating = false;  // a modal progress window handles events inside setValue
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (updating) return;
        updating = true;
        switch (change->step()) {
        case BulkChange::Step::waiting:
        case BulkChange::Step::backup:
            if (const int value = int(change->fraction() * 100); value != progress.value()) progress.setValue(value);
            break;
        case BulkChange::Step::change:
            if (progress.maximum() != 0) {
                progress.setLabelText(changing);
                progress.setRange(0, 0);  // one statement does most of it: busy, not a share
            }
            break;
        case BulkChange::Step::done: loop.quit(); break;
        }
        updating = false;
    });
    // The change never touches this store object: its reads and the tracker's writes go on
    // meanwhile (the writes refused as busy until the change commits).
    // The once-a-second refresh waits too: on a large database its reads slow down while the
    // copy is written, and what it would show is about to change.
    const bool refreshing = refreshTimer && refreshTimer->isActive();
    if (refreshing) refreshTimer->stop();
    std::thread worker([change] { change->run(); });
    poll.start();
    if (change->step() != BulkChange::Step::done) loop.exec();
    // Leaving the loop early (the application quits) still waits for the change: it is one
    // transaction, and ends soon after its last statement.
    worker.join();
    poll.stop();
    progress.reset();
    progress.hide();
    if (refreshing && refreshTimer) refreshTimer->start();
    bulkChangeRunning = false;
}

void AppController::runTrackedChange(const std::shared_ptr<BulkChange>& change, const QString& changing,
                                     Tracker::StoreChange tracked) {
    // The tracker counts on meanwhile but writes nothing until it knows how the change ended:
    // what it counted before the commit follows the change, what came after stays its own.
    tracker().holdWrites();
    runBulkChange(change, changing);
    tracked.committedAt = now();
    tracker().releaseWrites(change->backup() ? std::optional(tracked) : std::nullopt);
}

void AppController::mergeProjectInteractive(const QString& project) {
    // Backups are written into the data folder: nothing of the demo data goes there.
    if (bulkChangeRunning || refuseDuringTour(QStringLiteral("Nothing was merged"))) return;
    QStringList candidates = store.projectNames();
    candidates.removeAll(project);
    if (candidates.isEmpty()) return;

    int selected = 0;
    const std::optional<QString> live = model().status().project;
    if (live && *live != project) {
        const qsizetype at = candidates.indexOf(*live);
        if (at >= 0) selected = static_cast<int>(at);
    }

    const QString title = QStringLiteral("Merge \u201C") + project + QStringLiteral("\u201D into\u2026");
    const QString message =
        QStringLiteral("All its time (tracked and added by hand), revisions, notes and rates move "
                       "to the project you choose. \u201C") +
        project + QStringLiteral("\u201D is then removed. A backup is made first.");
    activateIgnoringOtherApps();
    const std::optional<QString> target =
        mergeQuestion ? mergeQuestion(title, message, candidates, selected)
                      : runMergeDialog(title, message, candidates, selected);
    if (!target || target->isEmpty()) return;

    closeNotesWindow(project);
    closeNotesWindow(*target);

    const std::shared_ptr<BulkChange> change = store.mergeChange(project, *target);
    if (change)
        runTrackedChange(change,
                         QStringLiteral("Merging \u201C") + project + QStringLiteral("\u201D into \u201C") + *target +
                             QStringLiteral("\u201D\u2026"),
                         Tracker::StoreChange{Tracker::StoreChange::Kind::merge, project, *target});
    if (!change || !change->backup()) {
        confirm(QStringLiteral("Couldn't merge"), withReason(QStringLiteral("Nothing was changed."), change),
                QStringLiteral("OK"));
        return;
    }
    std::set<QString> expanded = model().expanded();
    expanded.erase(project);
    expanded.insert(*target);
    model().setExpanded(expanded);
    model().refresh();
}

void AppController::removeProjectInteractive(const QString& project) {
    if (bulkChangeRunning || refuseDuringTour(QStringLiteral("Nothing was removed"))) return;
    double total = 0;
    for (const auto& [category, seconds] : store.projectTotals(project, 0, now() + 1)) total += seconds;

    const QString title = QStringLiteral("Remove \u201C") + project + QStringLiteral("\u201D?");
    const QString message = QStringLiteral("This deletes its ") + fmtHM(total) +
                            QStringLiteral(" of logged time, revisions, notes and Admin entries. "
                                           "A backup copy is saved first.");
    const QString checkBox =
        QStringLiteral("Don't track this project again (temporary or transition projects)");
    activateIgnoringOtherApps();
    const std::optional<bool> ignore = removeQuestion ? removeQuestion(title, message, checkBox)
                                                      : runRemoveDialog(title, message, checkBox);
    if (!ignore) return;

    if (model().status().project == project) tracker().splitNow();
    closeNotesWindow(project);

    const std::shared_ptr<BulkChange> change = store.removeChange(project, *ignore);
    if (change)
        runTrackedChange(change, QStringLiteral("Removing \u201C") + project + QStringLiteral("\u201D\u2026"),
                         Tracker::StoreChange{Tracker::StoreChange::Kind::remove, project, QString()});
    if (!change || !change->backup()) {
        const QString message = change && change->backupWritten()
                                    ? QStringLiteral("The project couldn't be removed, so it was left untouched.")
                                    : QStringLiteral("The backup couldn't be saved, so the project was left "
                                                     "untouched.");
        alert(okNotice(QStringLiteral("Nothing was removed"),
                       change && change->busy() ? kBusy : withReason(message, change)));
        return;
    }
    std::set<QString> expanded = model().expanded();
    expanded.erase(project);
    model().setExpanded(expanded);
    model().refresh();
}

void AppController::resetAllStats() {
    if (bulkChangeRunning || refuseDuringTour(QStringLiteral("Nothing was reset"))) return;
    AlertSpec ask;
    ask.style = AlertSpec::Style::critical;
    ask.title = QStringLiteral("Reset all stats?");
    ask.message = QStringLiteral("This deletes all logged time, revisions and notes for every "
                                 "project. It can't be undone from the app.\n\n"
                                 "A backup copy is saved first, just in case.");
    ask.buttons = {QStringLiteral("Reset Everything"), QStringLiteral("Cancel")};
    ask.destructiveButton = 0;
    if (alert(ask).button != 0) return;

    const std::optional<QString> typed =
        promptText(QStringLiteral("Type RESET to confirm"),
                   QStringLiteral("All projects and their times will be removed."), QString(),
                   QStringLiteral("Reset"));
    if (!typed) return;
    if (TextInput::trimBlanks(*typed).toUpper() != QLatin1String("RESET")) return;

    // Open notes are written first, so the backup holds them; the store writes its backup
    // before it deletes anything and deletes nothing when the backup fails. Only then are
    // the tracker's open segment and the notes windows let go: a failed backup leaves the
    // count running and every window open.
    saveAllNotes();
    const std::shared_ptr<BulkChange> change = store.resetChange();
    if (change) runTrackedChange(change, QStringLiteral("Deleting all stats\u2026"), Tracker::StoreChange{});
    const std::optional<QString> backup = change ? change->backup() : std::nullopt;
    if (!backup) {
        const QString message = change && change->backupWritten()
                                    ? QStringLiteral("Your stats couldn't be deleted, so they were left untouched.")
                                    : QStringLiteral("The backup couldn't be saved, so your stats were left "
                                                     "untouched.");
        alert(okNotice(QStringLiteral("Nothing was reset"),
                       change && change->busy() ? kBusy : withReason(message, change)));
        return;
    }
    // The notes windows must not write their notes back.
    discardNotesWindows();
    model().setExpanded({});
    model().refresh();
    const QFileInfo file(*backup);
    alert(okNotice(QStringLiteral("All stats were reset"),
                   QStringLiteral("Backup saved as \u201C") + file.fileName() +
                       QStringLiteral("\u201D in:\n") + file.absolutePath()));
}
