// One notes window per project.

#include "app/app_controller.h"
#include "foundation/settings.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/main/note_model.h"
#include "ui/main/notes_view.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace {

// A project's notes window: the notes view over the project's note model. The model saves
// 0.8 s after the last edit; the shell saves it at once on close and at quit.
class NotesWindow : public QWidget {
public:
    NotesWindow(const QString& project, Store* store, std::function<void()> onSaved,
                std::function<void(NotesWindow*)> onClose)
        : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), onClose_(std::move(onClose)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setWindowTitle(QStringLiteral("Notes \u2013 ") + project);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Theme::nsBG());
        setPalette(pal);
        setAutoFillBackground(true);
        note_ = new NoteModel(project, store, std::move(onSaved), {}, this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        view_ = new NotesView(note_);
        layout->addWidget(view_);
        resize(380, 320);
    }

    const QString& project() const { return note_->project(); }
    QPlainTextEdit* editor() const { return view_->editor(); }

    // Cancels a pending delayed save and writes the text now; false when it was refused.
    bool save() { return note_->save(); }
    // Whether the close that is under way has saved the text already (once per close).
    bool takeSavedOnClose() { return std::exchange(savedOnClose_, false); }

    // Marks the close under way as saved, so noteWindowClosing does not write the text twice.
    void markSavedOnClose() { savedOnClose_ = true; }

protected:
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        if (event->isAccepted() && onClose_) onClose_(this);
        savedOnClose_ = false;
    }

private:
    bool savedOnClose_ = false;
    std::function<void(NotesWindow*)> onClose_;
    NoteModel* note_ = nullptr;
    NotesView* view_ = nullptr;
};

NotesWindow* asNotes(QWidget* w) {
    return w && w->property("tarnvelleNotes").toBool() ? static_cast<NotesWindow*>(w) : nullptr;
}

}  // namespace

void AppController::openNotes(const QString& project) {
    const auto found = noteWindows.find(project);
    if (found != noteWindows.end() && found->second) {
        QWidget* window = found->second;
        window->show();
        window->raise();
        window->activateWindow();
        activateIgnoringOtherApps();
        return;
    }
    QPointer<AppController> self(this);
    auto onSaved = [self] {
        if (self) self->model().refresh();
    };
    auto onClose = [self](NotesWindow* window) {
        if (self) self->noteWindowClosing(window);
    };
    auto* window = new NotesWindow(project, &writeStore(), onSaved, onClose);
    window->setProperty("tarnvelleNotes", true);
    // The window writes to this controller's store: it must not outlive it.
    connect(this, &QObject::destroyed, window, [window] { delete window; });
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    delegateWindow(window);
    noteWindows[project] = window;
    window->show();
    window->raise();
    window->activateWindow();
    activateIgnoringOtherApps();
}

bool AppController::noteWindowMayClose(QWidget* window) {
    NotesWindow* notes = asNotes(window);
    if (!notes) return true;
    for (const auto& [project, open] : noteWindows) {
        if (open != window) continue;
        // A note the store refuses keeps its window open, with the reason on its status line
        // and the retries running: closing it would lose what was typed.
        if (!notes->save()) return false;
        notes->markSavedOnClose();
        return true;
    }
    return true;
}

bool AppController::noteWindowClosing(QWidget* window) {
    NotesWindow* notes = asNotes(window);
    if (!notes) return false;
    for (auto it = noteWindows.begin(); it != noteWindows.end(); ++it) {
        if (it->second == window) {
            if (!notes->takeSavedOnClose()) notes->save();
            noteWindows.erase(it);
            window->deleteLater();
            return true;
        }
    }
    return false;
}

void AppController::closeNotesWindow(const QString& project) {
    const auto found = noteWindows.find(project);
    if (found == noteWindows.end()) return;
    QPointer<QWidget> window = found->second;
    if (!window) {
        noteWindows.erase(found);
        return;
    }
    // Closing runs noteWindowClosing (save, forget); do it here too in case the window was
    // already hidden and gets no close event.
    noteWindowClosing(window);
    if (window) window->close();
}

void AppController::saveAllNotes() {
    for (const auto& [project, window] : noteWindows) {
        if (NotesWindow* notes = asNotes(window)) notes->save();
    }
}

void AppController::discardNotesWindows() {
    // Forgotten before closing, so their close saves nothing.
    const auto open = std::move(noteWindows);
    noteWindows.clear();
    for (const auto& [project, window] : open) {
        if (!window) continue;
        window->close();
        window->deleteLater();
    }
}

