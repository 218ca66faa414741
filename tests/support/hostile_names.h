#pragma once

// Names a hostile or clumsy user types, with what each becomes once tidied (empty: the name
// can't be saved). Shared by the name helper's tests and those of every sheet with a name.

#include <QCoreApplication>
#include <QLineEdit>
#include <QString>

#include <vector>

namespace HostileNames {

struct Case {
    const char* label;
    QString typed;
    QString tidied;
};

// The family emoji: four people joined by zero-width joiners, one user-perceived character.
inline QString family() { return QString::fromUtf8("\xF0\x9F\x91\xA8\u200D\xF0\x9F\x91\xA9\u200D\xF0\x9F\x91\xA7\u200D\xF0\x9F\x91\xA6"); }

inline QString repeated(const QString& piece, int times) {
    QString out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

inline std::vector<Case> cases() {
    return {
        {"zero-width space only", QStringLiteral("\u200B"), QString()},
        {"no-break spaces only", QStringLiteral("\u00A0\u00A0\u202F"), QString()},
        {"white space and invisible format characters only", QStringLiteral(" \u2060\uFEFF\u200D\t\u3000\u3164"), QString()},
        {"right-to-left override", QStringLiteral("\u202Egnp.exe"), QStringLiteral("gnp.exe")},
        {"bidi isolates and embeddings", QStringLiteral("\u2067Spot\u2069 \u202ACut\u202C"), QStringLiteral("Spot Cut")},
        {"NUL inside", QString::fromUtf16(u"Spot\0Cut", 8), QStringLiteral("SpotCut")},
        {"C0 and C1 controls", QStringLiteral("\u0007Spot\u001B\u0085Cut\u009B"), QStringLiteral("Spot Cut")},
        {"tab and line break inside", QStringLiteral("Big\tSpot\nCut"), QStringLiteral("Big Spot Cut")},
        {"zero-width joiners and spaces at the ends", QStringLiteral("\u200D\u200B Spot \u00A0\u200D"), QStringLiteral("Spot")},
        {"10,000 characters", QString(10000, QLatin1Char('x')), QString(200, QLatin1Char('x'))},
        {"emoji ZWJ sequences past the limit", repeated(family(), 201), repeated(family(), 200)},
        {"emoji ZWJ sequence as the 200th character", QString(199, QLatin1Char('x')) + family() + QStringLiteral("yz"),
         QString(199, QLatin1Char('x')) + family()},
        {"joiners inside Persian text kept", QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"),
         QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645")},
        {"emoji with its presentation selector", QStringLiteral("Spot \u2764\uFE0F"), QStringLiteral("Spot \u2764\uFE0F")},
        {"decomposed accent kept as typed", QStringLiteral("Cafe\u0301"), QStringLiteral("Cafe\u0301")},
    };
}

// Pairs of names that look the same: the second is refused next to the first.
struct Twin {
    const char* label;
    QString existing;
    QString typed;
};

inline std::vector<Twin> twins() {
    return {
        {"Café composed vs decomposed", QStringLiteral("Caf\u00E9"), QStringLiteral("Cafe\u0301")},
        {"Café decomposed vs composed", QStringLiteral("Cafe\u0301"), QStringLiteral("Caf\u00E9")},
        {"acme vs Acme", QStringLiteral("Acme"), QStringLiteral("acme")},
        {"full-width letters", QStringLiteral("Acme"), QStringLiteral("\uFF21\uFF43\uFF4D\uFF45")},
        {"German sharp s", QStringLiteral("Strasse"), QStringLiteral("STRA\u00DFE")},
        {"zero-width space inside", QStringLiteral("Acme"), QStringLiteral("Ac\u200Bme")},
    };
}

// Replaces a line edit's text as a paste does: an edit by the user, so the field's binding runs.
inline void paste(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
    QCoreApplication::processEvents();
}

}  // namespace HostileNames
