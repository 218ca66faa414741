#pragma once

#include <QString>

// Small clean-ups applied to what the user typed into the shell's prompts.
namespace TextInput {

// Spaces and tabs off both ends (other whitespace stays).
QString trimBlanks(const QString& text);

}  // namespace TextInput
