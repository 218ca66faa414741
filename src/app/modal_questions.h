#pragma once

// Modal alerts and the one-line text question. The controller runs every question through
// a ModalQuestions value, so tests answer them without a dialog on screen.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One alert: a message, informative text and buttons; the first button is the default
// (Return); a button titled "Cancel" (or the last one when there is none) answers Escape.
struct AlertSpec {
    enum class Style { informational, warning, critical };

    Style style = Style::informational;
    QString title;
    QString message;
    std::vector<QString> buttons;
    // The button drawn as destructive, when one is.
    std::optional<int> destructiveButton;
    // A check box under the text ("Stop asking"), when given.
    std::optional<QString> suppressionTitle;
    // A field under the text (the text question); none = no field.
    std::optional<QString> fieldText;

    bool operator==(const AlertSpec&) const = default;
};

struct AlertAnswer {
    // Index of the chosen button in AlertSpec::buttons; -1 when the alert was dismissed.
    int button = -1;
    // Whether the suppression check box was ticked.
    bool suppressed = false;
    // The field's text when the alert had a field.
    QString fieldText;

    bool operator==(const AlertAnswer&) const = default;
};

struct ModalQuestions {
    // Runs one alert modally. Empty = the native dialog (runAlert).
    std::function<AlertAnswer(const AlertSpec&)> alert;
};

class QWidget;

// The native modal dialog for an alert (a QMessageBox, or a small dialog of our own when
// the alert has a field), a transient of `owner` (none: the active window) and kept on top
// when its owner is. Main thread only; returns when the user answered.
AlertAnswer runAlert(const AlertSpec& spec, QWidget* owner = nullptr);

// The two questions built on an alert runner.
// True only when the first button (`ok`) was chosen; Escape and "Cancel" answer false.
bool confirmWith(const std::function<AlertAnswer(const AlertSpec&)>& alert, const QString& title,
                 const QString& message, const QString& ok, bool destructive = false);
// The field's text (untrimmed, possibly empty) when the first button was chosen, else none.
std::optional<QString> promptTextWith(const std::function<AlertAnswer(const AlertSpec&)>& alert,
                                      const QString& title, const QString& message,
                                      const QString& defaultValue, const QString& ok);
