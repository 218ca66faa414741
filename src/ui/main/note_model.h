#pragma once

// One project's note: loaded from the store, saved 0.8 s after the last edit and at once on
// request, with a one-line status ("Saved automatically", "Editing…", "Saved", "Notes are
// limited to 2,000 characters" when the save cut the text, "Not saved – <reason>" while the
// store refuses it: the save is then tried again every retryDelayMs until it is stored).

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Store;

class NoteModel : public QObject {
    Q_OBJECT

public:
    static constexpr int saveDelayMs = 800;
    static constexpr int retryDelayMs = 2000;

    // Runs `work` after `ms`; the returned closure cancels it. The main queue by default.
    using Scheduler = std::function<std::function<void()>(int ms, std::function<void()> work)>;

    NoteModel(const QString& project, Store* store, std::function<void()> onSaved,
              Scheduler scheduler = {}, QObject* parent = nullptr);
    ~NoteModel() override;

    const QString& project() const { return project_; }
    const QString& text() const { return text_; }
    // Stores the text, signals, then schedules a save (also for an unchanged text).
    void setText(const QString& text);
    const QString& info() const { return info_; }
    bool savePending() const { return static_cast<bool>(cancel_); }

    // Cancels a pending save and writes the text now; false when the store refused it.
    bool save();

signals:
    void changed();

private:
    void scheduleSave();
    // Runs save() after `ms`, replacing a pending one.
    void scheduleRetry(int ms);

    QString project_;
    Store* store_;
    std::function<void()> onSaved_;
    Scheduler scheduler_;
    std::function<void()> cancel_;
    QString text_;
    QString info_ = QStringLiteral("Saved automatically");
};
