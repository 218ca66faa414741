#pragma once

// The notes window's content: the project name, the save status and the editor.

#include <QWidget>

class KitLabel;
class NoteModel;
class QPlainTextEdit;

class NotesView : public QWidget {
public:
    explicit NotesView(NoteModel* note, QWidget* parent = nullptr);

    NoteModel* note() const { return note_; }
    QPlainTextEdit* editor() const { return edit_; }
    QString infoText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    NoteModel* note_;
    KitLabel* info_ = nullptr;
    QPlainTextEdit* edit_ = nullptr;
};
