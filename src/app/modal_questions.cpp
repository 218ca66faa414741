/*
 * Shows an AlertSpec as a modal dialog and turns the outcome into an AlertAnswer. runAlert settles
 * the owner and then runs either the field dialog or a QMessageBox; confirmWith and promptTextWith
 * build two-button specs and reduce the answer to a bool or an optional string. The controller's
 * questions pass its own alert() to those two, so owner choice and the injected runner apply to
 * them as well. In both dialogs the answer's index is a position in spec.buttons, whatever order
 * the buttons are drawn in.
 */
#include "app/modal_questions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An empty list gives -1, the same value AlertAnswer uses for no button. Only the exact text
// "Cancel" matches: {"Delete", "Cancel", "Help"} gives 1, while a lone {"OK"} gives 0, so Escape
// then answers like a click on it.
int escapeButton(const AlertSpec& spec) {
    for (int i = 0; i < static_cast<int>(spec.buttons.size()); ++i)
        if (spec.buttons[static_cast<size_t>(i)] == QStringLiteral("Cancel")) return i;
    return static_cast<int>(spec.buttons.size()) - 1;
}

QMessageBox::Icon iconFor(AlertSpec::Style style) {
    switch (style) {
    case AlertSpec::Style::warning:
        return QMessageBox::Warning;
    case AlertSpec::Style::critical:
        return QMessageBox::Critical;
    case AlertSpec::Style::informational:
        break;
    }
    return QMessageBox::Information;
}

// The window an alert stacks above (a dialog with a parent is its transient); an owner that
// floats above other windows takes the alert along, else the alert would open beneath it.
QWidget* ownerOr(QWidget* owner) {
    // window() climbs to the top-level widget, so a caller may pass any child. The result is still
    // null when no window of the application is active, which stackAbove checks for.
    return owner ? owner->window() : QApplication::activeWindow();
}

void stackAbove(QDialog& dialog, const QWidget* owner) {
    // Must run before the dialog is shown: changing window flags on a visible widget hides it.
    if (owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// An alert with a one-line field: QMessageBox cannot hold an editable field.
AlertAnswer runFieldAlert(const AlertSpec& spec, QWidget* owner) {
    QDialog dialog(owner);
    stackAbove(dialog, owner);
    dialog.setWindowTitle(spec.title);
    dialog.setModal(true);
    auto* layout = new QVBoxLayout(&dialog);
    // Alerts carry the user's own text (client names, notes): always shown as written, never as markup.
    auto* title = new QLabel(spec.title, &dialog);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    layout->addWidget(title);
    if (!spec.message.isEmpty()) {
        auto* message = new QLabel(spec.message, &dialog);
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        layout->addWidget(message);
    }
    // An empty default is still a field: runAlert comes here whenever fieldText holds a value,
    // even an empty string.
    auto* field = new QLineEdit(spec.fieldText.value_or(QString()), &dialog);
    field->setFixedSize(280, 24);
    layout->addWidget(field);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    AlertAnswer answer;
    const int escape = escapeButton(spec);
    // Laid out right to left, the first button (the default) rightmost.
    for (int i = static_cast<int>(spec.buttons.size()) - 1; i >= 0; --i) {
        auto* button = new QPushButton(spec.buttons[static_cast<size_t>(i)], &dialog);
        // An auto-default button would take Return while it has the focus; with this off, Return
        // stays with button 0.
        button->setAutoDefault(false);
        if (i == 0) button->setDefault(true);
        // answer is captured by reference, which holds because exec() below blocks in this same
        // frame; i is copied, so each button keeps its own index.
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &answer, i] {
            answer.button = i;
            dialog.accept();
        });
        row->addWidget(button);
    }
    layout->addLayout(row);
    field->setFocus();
    field->selectAll();
    // Escape and closing the window reject the dialog without a click, so the escape index stands
    // in. Every button, "Cancel" too, ends in accept() and keeps the index its click stored.
    if (dialog.exec() != QDialog::Accepted) answer.button = escape;
    // The text is returned after a cancel as well; callers must look at the button first.
    answer.fieldText = field->text();
    return answer;
}

}  // namespace

AlertAnswer runAlert(const AlertSpec& spec, QWidget* owner) {
    owner = ownerOr(owner);
    if (spec.fieldText) return runFieldAlert(spec, owner);

    QMessageBox box(owner);
    stackAbove(box, owner);
    box.setIcon(iconFor(spec.style));
    box.setWindowTitle(spec.title);
    box.setTextFormat(Qt::PlainText);
    box.setText(spec.title);
    box.setInformativeText(spec.message);
    // setInformativeText creates the label that carries this Qt-internal name, so the lookup has
    // to come after it. With an empty message there may be no label, hence the null check.
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    std::vector<QAbstractButton*> buttons;
    const int escape = escapeButton(spec);
    for (int i = 0; i < static_cast<int>(spec.buttons.size()); ++i) {
        // The escape test comes before the destructive one, so a later button that is both gets
        // the reject role. {"Delete", "Cancel"} with destructiveButton 0 gives destructive, then
        // reject; a lone button is its own escape but, being first, stays an accept button. Roles
        // steer where the platform style places buttons, while the vector keeps spec order.
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        if (i == escape && i != 0) role = QMessageBox::RejectRole;
        else if (spec.destructiveButton == i) role = QMessageBox::DestructiveRole;
        else if (i > 0) role = QMessageBox::ActionRole;
        buttons.push_back(box.addButton(spec.buttons[static_cast<size_t>(i)], role));
    }
    if (!buttons.empty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
        if (escape >= 0) box.setEscapeButton(buttons[static_cast<size_t>(escape)]);
    }
    QCheckBox* check = nullptr;
    if (spec.suppressionTitle) {
        check = new QCheckBox(*spec.suppressionTitle, &box);
        box.setCheckBox(check);
    }
    box.exec();
    AlertAnswer answer;
    // Custom buttons have no meaningful exec() result, so the clicked one is found by comparing
    // pointers with those added above.
    QAbstractButton* clicked = box.clickedButton();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == clicked) answer.button = static_cast<int>(i);
    // Reached when the clicked button is not one of ours. With an empty button list escape is -1
    // too, so the answer stays -1.
    if (answer.button < 0) answer.button = escape;
    answer.suppressed = check && check->isChecked();
    return answer;
}

bool confirmWith(const std::function<AlertAnswer(const AlertSpec&)>& alert, const QString& title,
                 const QString& message, const QString& ok, bool destructive) {
    AlertSpec spec;
    spec.title = title;
    spec.message = message;
    spec.buttons = {ok, QStringLiteral("Cancel")};
    // Marks the button's role only: it stays the default, so Return still confirms a destructive
    // question.
    if (destructive) spec.destructiveButton = 0;
    const AlertAnswer answer = alert ? alert(spec) : runAlert(spec);
    return answer.button == 0;
}

std::optional<QString> promptTextWith(const std::function<AlertAnswer(const AlertSpec&)>& alert,
                                      const QString& title, const QString& message,
                                      const QString& defaultValue, const QString& ok) {
    AlertSpec spec;
    spec.title = title;
    spec.message = message;
    spec.buttons = {ok, QStringLiteral("Cancel")};
    // Setting this, even to an empty string, is what makes runAlert choose the dialog with a
    // field.
    spec.fieldText = defaultValue;
    const AlertAnswer answer = alert ? alert(spec) : runAlert(spec);
    // None means cancelled, which keeps it apart from an empty text that was confirmed.
    if (answer.button != 0) return std::nullopt;
    return answer.fieldText;
}

// ---- the controller's questions ----

#include "app/app_controller.h"
#include "app/main_window.h"
#include "app/prompt_presenter.h"

#include <QPointer>

// A hidden main window stays hidden; only a visible one is raised and activated.
void AppController::activateIgnoringOtherApps() {
    if (window && window->isVisible()) {
        window->raise();
        window->activateWindow();
    }
}

// The first match wins: the running modal dialog, an active prompt panel, a visible prompt panel
// in the listed order, another active window, then the visible main window. A visible panel thus
// beats an active main window, and the alert stacks above the panel. A null result lets runAlert
// fall back on the active window.
QWidget* AppController::alertOwner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    QWidget* active = QApplication::activeWindow();
    if (qobject_cast<PromptPanel*>(active)) return active;
    for (const QPointer<PromptPanel>& panel :
         {adminPanel, budgetPanel, awayPanel, setupWindow, onboardingWindow})
        if (panel && panel->isVisible()) return panel.data();
    if (active) return active;
    return window && window->isVisible() ? window.data() : nullptr;
}

AlertAnswer AppController::alert(const AlertSpec& spec) {
    // Who asks is read before the main window comes forward and takes the focus.
    QPointer<QWidget> owner = alertOwner();
    activateIgnoringOtherApps();
    // An injected runner gets the spec alone, and the owner found above goes unused.
    if (options_.questions.alert) return options_.questions.alert(spec);
    return runAlert(spec, owner.data());
}

bool AppController::confirm(const QString& title, const QString& message, const QString& ok) {
    return confirmWith([this](const AlertSpec& spec) { return alert(spec); }, title, message, ok, false);
}

bool AppController::confirmDestructive(const QString& title, const QString& message, const QString& ok) {
    return confirmWith([this](const AlertSpec& spec) { return alert(spec); }, title, message, ok, true);
}

std::optional<QString> AppController::promptText(const QString& title, const QString& message,
                                                 const QString& defaultValue, const QString& ok) {
    return promptTextWith([this](const AlertSpec& spec) { return alert(spec); }, title, message,
                          defaultValue, ok);
}
