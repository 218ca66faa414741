/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, so they must stay in
 * their types' namespace.
 */
#pragma once

// Readable failure messages for the values the tracker tests compare.

#include "store/records.h"

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Times keep one decimal, so unequal rows ending at 2.01 and 2.04 both print 2.0.
inline void PrintTo(const SegmentRow& r, std::ostream* os) {
    *os << "{" << r.id << " " << r.project.toStdString() << " " << rawValue(r.category).toStdString()
        << " " << QString::number(r.start, 'f', 1).toStdString() << ".."
        << QString::number(r.end, 'f', 1).toStdString() << " "
        << (r.reason ? r.reason->toStdString() : std::string("NULL")) << "}";
}
