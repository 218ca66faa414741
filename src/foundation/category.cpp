/*
 * Describes the work categories through one table and derives the rest from it: raw text, short
 * label, colour and position. Lookups by category index the table by enum number, while parsing
 * searches its raw texts. Two further rules stand apart from it, one choosing a category from a
 * page name and one recognising default project names.
 */
#include "foundation/category.h"

#include <QRegularExpression>

namespace {

struct CategoryInfo {
    Category category;
    const char* raw;
    const char* shortLabel;
    quint32 hex;
};

// The rows must stand in the order of the enum's numbers, because info() uses the number as the
// index.
constexpr CategoryInfo kInfo[] = {
    {Category::preprod, "Pre-production", "Pre-prod", 0xE3B341},
    {Category::filming, "Filming", "Filming", 0x22B8CF},
    {Category::editing, "Editing", "Edit", 0x4C8DFF},
    {Category::fusion, "Fusion", "Fusion", 0xA6D84B},
    {Category::color, "Color", "Color", 0xFF8A3D},
    {Category::audio, "Audio", "Audio", 0xA970FF},
    {Category::export_, "Export", "Export", 0x3ECF8E},
    {Category::admin, "Admin", "Admin", 0xE879A6},
};

const CategoryInfo& info(Category category) {
    const int i = static_cast<int>(category);
    // A number outside the table falls back to the first row, Pre-production. The bound 8 is the
    // row count and has to grow with the table.
    return kInfo[(i >= 0 && i < 8) ? i : 0];
}

}  // namespace

QString rawValue(Category category) { return QString::fromUtf8(info(category).raw); }

QString id(Category category) { return rawValue(category); }

template <>
std::optional<Category> fromRaw<Category>(const QString& text) {
    for (const auto& entry : kInfo) {
        // Only the exact raw text matches: "Editing" is found, the short label "Edit" is not.
        if (text == QLatin1String(entry.raw)) return entry.category;
    }
    return std::nullopt;
}

QString shortLabel(Category category) { return QString::fromUtf8(info(category).shortLabel); }

quint32 hex(Category category) { return info(category).hex; }

// Rests on preprod and filming holding numbers 0 and 1; everything after them counts, Admin
// included, as in phaseName().
bool isPost(Category category) { return indexOf(category) > 1; }

QString phaseName(Category category) {
    switch (category) {
        case Category::preprod: return QStringLiteral("Pre-production");
        case Category::filming: return QStringLiteral("Filming");
        default: return QStringLiteral("Post-production");
    }
}

QColor color(Category category) { return colorFromHex(hex(category)); }

int indexOf(Category category) { return static_cast<int>(category); }

// Rendering outranks the page. Page names are compared in exact lower case, and an unknown or
// empty one counts as editing.
Category forPage(const QString& page, bool rendering) {
    if (rendering) return Category::export_;
    if (page == QLatin1String("deliver")) return Category::export_;
    if (page == QLatin1String("color")) return Category::color;
    if (page == QLatin1String("fairlight")) return Category::audio;
    if (page == QLatin1String("fusion")) return Category::fusion;
    return Category::editing;
}

// Spaces and tabs around the name are ignored, then the whole rest must match: " new project 12"
// does, "New Project 2b" does not.
bool isDefaultProjectName(const QString& name) {
    int begin = 0;
    int end = name.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(name.at(begin))) ++begin;
    while (end > begin && blank(name.at(end - 1))) --end;
    // Most names fail at their first letter: only u, U, n and N are caseless matches of the
    // pattern's first ones, and "New Project" is its shortest match.
    constexpr int shortest = 11;
    if (end - begin < shortest) return false;
    const char16_t first = name.at(begin).unicode();
    if (first != u'u' && first != u'U' && first != u'n' && first != u'N') return false;
    // Compiled once, on the first name to get this far. With Unicode properties on, \d also takes
    // decimal digits of other scripts.
    static const QRegularExpression pattern(
        QStringLiteral("^(Untitled Project|New Project)( \\d+)?$"),
        QRegularExpression::CaseInsensitiveOption |
            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(name.mid(begin, end - begin)).hasMatch();
}

// Reads red, green and blue from the top down: 0xFF8A3D gives 255, 138 and 61. Bits above the
// lowest 24 are ignored and the colour is opaque.
QColor colorFromHex(quint32 hex) {
    return QColor::fromRgbF(static_cast<float>(((hex >> 16) & 0xFF) / 255.0),
                            static_cast<float>(((hex >> 8) & 0xFF) / 255.0),
                            static_cast<float>((hex & 0xFF) / 255.0), 1.0f);
}
