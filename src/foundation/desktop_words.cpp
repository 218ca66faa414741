/*
 * Turns text written for a Mac into this desktop's words in two passes: adapt first runs the
 * phrase table over the whole text, then finds each run of modifier glyphs and hands it, with the
 * one character after it, to keys for naming. What neither pass recognises stays as it was.
 */
#include "foundation/desktop_words.h"

#include "foundation/brand.h"

#include <QKeySequence>

namespace DesktopWords {

const std::vector<Replacement>& replacements() {
    static const std::vector<Replacement> table = {
        {QStringLiteral("Hide ") + Brand::name(), QStringLiteral("Minimize ") + Brand::name()},
        {QStringLiteral("Menu Bar Only"), QStringLiteral("Tray Only")},
        {QStringLiteral("Menu bar only"), QStringLiteral("Tray only")},
        {QStringLiteral("menu bar timer"), QStringLiteral("tray timer")},
        {QStringLiteral("in the menu bar"), QStringLiteral("in the tray")},
        {QStringLiteral("Excel or Numbers"), QStringLiteral("LibreOffice or Excel")},
        {QStringLiteral("Excel and Numbers"), QStringLiteral("LibreOffice and Excel")},
        {QStringLiteral("at the Mac"), QStringLiteral("at the computer")},
    };
    return table;
}

namespace {

constexpr char16_t command = u'\u2318', control = u'\u2303', option = u'\u2325', shift = u'\u21E7';

bool isModifierGlyph(QChar c) {
    return c == command || c == control || c == option || c == shift;
}

}  // namespace

QString keys(const QString& glyphs) {
    Qt::KeyboardModifiers modifiers;
    QString key;
    for (const QChar c : glyphs) {
        if (c == command)
            modifiers |= Qt::ControlModifier;
        else if (c == control)
            modifiers |= Qt::MetaModifier;
        else if (c == option)
            modifiers |= Qt::AltModifier;
        else if (c == shift)
            modifiers |= Qt::ShiftModifier;
        else
            key += c;
    }
    // Parsed alone to turn the character into a key code, to which the collected modifiers are
    // then added; glyphs with no key, or with one Qt cannot read, come back unchanged.
    const QKeySequence keyOnly(key);
    if (key.isEmpty() || keyOnly.isEmpty()) return glyphs;
    return QKeySequence(QKeyCombination(modifiers, keyOnly[0].key())).toString(QKeySequence::NativeText);
}

QString adapt(const QString& text) {
    QString out = text;
    for (const Replacement& r : replacements()) out.replace(r.mac, r.here);
    // Each run of modifier glyphs with the key after it.
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (!isModifierGlyph(out[i])) continue;
        qsizetype end = i;
        while (end < out.size() && isModifierGlyph(out[end])) ++end;
        // Glyphs at the end of the text or before a space name no shortcut and stay.
        if (end >= out.size() || out[end].isSpace()) continue;
        const QString named = keys(out.mid(i, end + 1 - i));
        out.replace(i, end + 1 - i, named);
        // Moves to the last character of the new name so that it is not scanned again: "⌘N"
        // becomes the six characters "Ctrl+N" and i grows by 5.
        i += named.size() - 1;
    }
    return out;
}

}  // namespace DesktopWords
