#pragma once

#include <QColor>
#include <QString>

#include <array>

// The twelve project colours. A project keeps the colour the user picked for it (stored
// under the "projectColors" preference, project name -> palette index); otherwise its colour
// is derived from its name, so it stays the same from run to run without being stored.
namespace ProjectColors {

// The palette as 0xRRGGBB, index 0 to 11; the same in both appearances.
const std::array<quint32, 12>& palette();

// The palette index of a project: the stored choice when it lies in 0…11, else derivedIndex.
int index(const QString& name);

// The index derived from the name alone: a djb2 hash (h = h * 33 + c, from 5381, wrapping at
// 2^32) over the name's Unicode code points, modulo 12.
int derivedIndex(const QString& name);

// Stores a choice for a project (no range check; an out-of-range index is ignored on reading).
void set(const QString& name, int index);

// The palette colour at an index clamped into 0…11.
QColor colorAt(int index);

// The colour of a project: colorAt(index(name)).
QColor color(const QString& name);

}  // namespace ProjectColors
