#pragma once

#include "foundation/appearance.h"
#include "foundation/mode.h"
#include "foundation/raw_value.h"
#include "foundation/shoot_rules.h"

#include <QColor>
#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

// The eight tasks time is booked to, in their fixed display order. The raw value is
// the stored text in the database and the display name; it must never change.
enum class Category { preprod, filming, editing, fusion, color, audio, export_, admin };

namespace Categories {
inline constexpr std::array<Category, 8> allCases{
    Category::preprod, Category::filming, Category::editing, Category::fusion,
    Category::color,   Category::audio,   Category::export_, Category::admin};
// Post-production, admin included.
inline constexpr std::array<Category, 6> post{Category::editing, Category::fusion,
                                              Category::color,   Category::audio,
                                              Category::export_, Category::admin};
// Post-production work without admin.
inline constexpr std::array<Category, 5> postWork{Category::editing, Category::fusion,
                                                  Category::color, Category::audio,
                                                  Category::export_};
}  // namespace Categories

// "Pre-production", "Filming", "Editing", "Fusion", "Color", "Audio", "Export", "Admin".
QString rawValue(Category category);
// Same as rawValue.
QString id(Category category);
// Exact, case-sensitive match of the raw value.
template <>
std::optional<Category> fromRaw<Category>(const QString& text);
// "Pre-prod", "Filming", "Edit", "Fusion", "Color", "Audio", "Export", "Admin".
QString shortLabel(Category category);
// 0xRRGGBB.
quint32 hex(Category category);
// True for every task after filming.
bool isPost(Category category);
// "Pre-production", "Filming" or "Post-production".
QString phaseName(Category category);
// Opaque sRGB colour of hex().
QColor color(Category category);
// The position in Categories::allCases (0…7).
int indexOf(Category category);
// The task of the moment from the page Resolve shows and whether a render runs.
Category forPage(const QString& page, bool rendering);

inline size_t qHash(Category category, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(category), seed);
}

// True for Resolve's unsaved default project names ("Untitled Project", "New Project 3").
bool isDefaultProjectName(const QString& name);

// An opaque sRGB colour from 0xRRGGBB (each byte masked and divided by 255).
QColor colorFromHex(quint32 hex);
