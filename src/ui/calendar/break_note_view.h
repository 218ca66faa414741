#pragma once

#include "ui/calendar/block_merging.h"

#include <QStringList>
#include <QWidget>

class AppModel;
class SheetSwitch;
class QComboBox;
class SheetField;
class SheetFooter;

// The popover of a break: a short note (a quick pick or free text), or the break counted as
// hand-added admin time on a project. It writes through the model's store and refreshes.
// "Clear note" removes the stored note; closing the popover any other way writes nothing.
class BreakNoteView : public QWidget {
    Q_OBJECT
public:
    BreakNoteView(AppModel& model, const BreakInfo& info, const QString& note, const QString& project,
                  std::function<void()> onDone, QWidget* parent = nullptr);

    static const QStringList& picks();

    QString note() const { return note_; }
    void setNote(const QString& note);
    void pick(const QString& pick);
    bool asAdmin() const { return asAdmin_; }
    void setAsAdmin(bool on);
    QString project() const { return project_; }
    void setProject(const QString& project);
    // The project menu's choices: the projects seen this Resolve session first.
    const QStringList& projects() const { return projects_; }
    bool canSave() const { return !asAdmin_ || !project_.isEmpty(); }

    void save();
    // Removes the stored note, refreshes and closes (always true).
    bool clearNote();
    void cancel();

    SheetFooter* footer() const { return footer_; }
    SheetSwitch* adminSwitch() const { return admin_; }
    QWidget* adminBox() const { return adminBox_; }
    QWidget* clearButton() const { return clear_; }

private:
    void syncControls();

    AppModel& model_;
    BreakInfo info_;
    QString storedNote_;
    QString note_;
    QString project_;
    bool asAdmin_ = false;
    QStringList projects_;
    std::function<void()> onDone_;
    SheetField* field_ = nullptr;
    SheetSwitch* admin_ = nullptr;
    QWidget* adminBox_ = nullptr;
    QComboBox* menu_ = nullptr;
    QWidget* projectRow_ = nullptr;
    SheetFooter* footer_ = nullptr;
    QWidget* clear_ = nullptr;
    std::vector<QWidget*> pickButtons_;
};
