/*
 * Trims typed text by moving two indexes towards each other; text of blanks alone ends with both
 * equal, giving length zero.
 */
#include "app/text_input.h"

namespace TextInput {

QString trimBlanks(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text.at(from))) ++from;
    while (to > from && blank(text.at(to - 1))) --to;
    return text.mid(from, to - from);
}

}  // namespace TextInput
