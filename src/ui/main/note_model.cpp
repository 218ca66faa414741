#include "ui/main/note_model.h"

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
    if (cancel_) cancel_();
    QPointer<NoteModel> self(this);
    cancel_ = scheduler_(saveDelayMs, [self] {
        if (!self) return;
        self->cancel_ = nullptr;
        self->save();
    });
}

void NoteModel::save() {
    if (cancel_) {
        auto cancel = std::move(cancel_);
        cancel_ = nullptr;
        cancel();
    }
    if (store_) store_->setNote(project_, text_);
    info_ = QStringLiteral("Saved");
    emit changed();
    if (onSaved_) onSaved_();
}
