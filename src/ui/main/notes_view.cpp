/*
 * Shows one NoteModel in a window: the editor's text goes into the model, and only the status line
 * comes back. Since sync() leaves the editor alone, the model's signal cannot move the cursor or
 * start a loop of edits.
 */
#include "ui/main/notes_view.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/main/main_widgets.h"
#include "ui/main/note_model.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>

NotesView::NotesView(NoteModel* note, QWidget* parent) : QWidget(parent), note_(note) {
    setMinimumSize(320, 240);
    auto* col = vbox(this, 4, {14, 14, 14, 14});
    col->addWidget(label(note->project(), 13, QFont::DemiBold, Theme::text));
    info_ = label({}, 11, QFont::Normal, Theme::dim);
    col->addWidget(info_);
    col->addSpacing(6);
    auto* box = new FillBox(10, Theme::panel);
    box->setOutline(Theme::border);
    auto* bl = vbox(box, 0, {8, 8, 8, 8});
    edit_ = new QPlainTextEdit;
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setFont(KitFont::font(13));
    edit_->viewport()->setAutoFillBackground(false);
    edit_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, Theme::text());
    edit_->setPalette(pal);
    // Filled before textChanged is connected, so opening the note is not taken for an edit and
    // starts no save.
    edit_->setPlainText(note->text());
    bl->addWidget(edit_);
    col->addWidget(box, 1);
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires for changes of format alone; comparing keeps those from
        // scheduling a save, as setText() does not compare.
        if (edit_->toPlainText() != note_->text()) note_->setText(edit_->toPlainText());
    });
    connect(note, &NoteModel::changed, this, [this] { sync(); });
    sync();
}

QString NotesView::infoText() const { return info_->text(); }

void NotesView::sync() { info_->setText(note_->info()); }

void NotesView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::bg());
}
