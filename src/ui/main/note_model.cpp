/*
 * Holds one note's text and gets it to the store after a pause in typing. An edit runs setText(),
 * scheduleSave() and scheduleRetry(), whose closure ends in save(); a refused save schedules
 * itself again. cancel_ stands for the one pending run: it is set while a save waits and empty
 * otherwise, which is also what savePending() reports.
 */
#include "ui/main/note_model.h"

#include "foundation/text_helpers.h"
#include "store/store.h"

#include <QPointer>
#include <QTimer>

NoteModel::NoteModel(const QString& project, Store* store, std::function<void()> onSaved,
                     Scheduler scheduler, QObject* parent)
    : QObject(parent), project_(project), store_(store), onSaved_(std::move(onSaved)),
      scheduler_(std::move(scheduler)) {
    if (store_) text_ = store_->note(project_);
    if (!scheduler_) {
        scheduler_ = [this](int ms, std::function<void()> work) -> std::function<void()> {
            auto* timer = new QTimer(this);
            timer->setSingleShot(true);
            // The cancel closure can outlive the timer, so it holds a guarded pointer and does
            // nothing once the timer has fired and been deleted.
            QPointer<QTimer> guard(timer);
            connect(timer, &QTimer::timeout, this, [timer, work] {
                timer->deleteLater();
                work();
            });
            timer->start(ms);
            return [guard] {
                if (guard) {
                    guard->stop();
                    guard->deleteLater();
                }
            };
        };
    }
}

NoteModel::~NoteModel() {
    if (cancel_) cancel_();
}

void NoteModel::setText(const QString& text) {
    text_ = text;
    emit changed();
    scheduleSave();
}

void NoteModel::scheduleSave() {
    info_ = QStringLiteral("Editing…");
    emit changed();
    // Each edit restarts the wait: edits at 0 and 500 ms lead to one save at 1300 ms.
    scheduleRetry(saveDelayMs);
}

void NoteModel::scheduleRetry(int ms) {
    if (cancel_) cancel_();
    QPointer<NoteModel> self(this);
    cancel_ = scheduler_(ms, [self] {
        if (!self) return;
        // Cleared first, so save() does not cancel the timer whose work is running.
        self->cancel_ = nullptr;
        self->save();
    });
}

bool NoteModel::save() {
    if (cancel_) {
        auto cancel = std::move(cancel_);
        cancel_ = nullptr;
        cancel();
    }
    // A missing store counts as a refusal, so the text is kept and tried again.
    const Store::WriteProblem problem = store_ ? store_->setNote(project_, text_) : Store::WriteProblem::failed;
    if (problem != Store::WriteProblem::none) {
        // The text stays in the editor and is written as soon as the store takes it.
        info_ = QStringLiteral("Not saved \u2013 ") + Store::problemText(problem);
        emit changed();
        scheduleRetry(retryDelayMs);
        return false;
    }
    bool cut = false;
    tidyNote(text_, &cut);
    info_ = cut ? QStringLiteral("Notes are limited to 2,000 characters") : QStringLiteral("Saved");
    emit changed();
    if (onSaved_) onSaved_();
    return true;
}
