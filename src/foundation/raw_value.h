#pragma once

#include <QString>

#include <optional>

// Reads an enumeration back from its stored raw text. Every enum with raw values
// specialises this (exact, case-sensitive match; none for any other text), next to
// its own `QString rawValue(T)`.
template <class T>
std::optional<T> fromRaw(const QString& text);
