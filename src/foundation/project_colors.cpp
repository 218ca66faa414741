/*
 * Maps a project name to one of twelve fixed colours. color asks index for a palette position,
 * which is the stored choice if there is a usable one and otherwise a hash of the name, and
 * colorAt turns that position into a QColor. Choices live as one map under a single key in the
 * shared Settings, read afresh on each lookup, so a change made by set shows at the next call.
 */
#include "foundation/project_colors.h"

#include "foundation/settings.h"

#include <QMetaType>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ProjectColors {
namespace {

const QString kKey = QStringLiteral("projectColors");

// The stored value as a whole number, or false when it is not one.
bool integerValue(const QVariant& v, qint64* out) {
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            *out = v.toLongLong();
            return true;
        case QMetaType::ULongLong: {
            const qulonglong u = v.toULongLong();
            // A larger value would turn negative in the cast to qint64.
            if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) return false;
            *out = static_cast<qint64>(u);
            return true;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            // A number read back from a text format may come as a whole double.
            const double d = v.toDouble();
            // 9.0e15 lies just below 2^53, up to which a double holds each whole number exactly.
            // So 3.0 gives 3, while 3.5, infinity and NaN are refused.
            if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15) return false;
            *out = static_cast<qint64>(d);
            return true;
        }
        default:
            return false;
    }
}

// The stored choices; empty unless the value is a map whose every value is an integer.
std::map<QString, qint64> storedChoices() {
    std::map<QString, qint64> choices;
    const QVariant raw = Settings::shared().value(kKey);
    if (raw.metaType().id() != QMetaType::QVariantMap) return {};
    const QVariantMap map = raw.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        qint64 v = 0;
        if (!integerValue(it.value(), &v)) return {};
        choices[it.key()] = v;
    }
    return choices;
}

}  // namespace

const std::array<quint32, 12>& palette() {
    static const std::array<quint32, 12> colours{0x5B8DEF, 0x3EC6A8, 0xE8925A, 0xB57CF0, 0xE36D8E, 0x8BC34A,
                                                 0xE3B341, 0x4FB6E3, 0xD9775B, 0x7E8CE0, 0x6CCB88, 0xA0A7B8};
    return colours;
}

int derivedIndex(const QString& name) {
    quint32 h = 5381;
    // Going by code points counts a character outside the basic plane once, not as two surrogates.
    // For "A" (65): 5381 * 33 + 65 = 177638, and 177638 % 12 = 2.
    for (const char32_t scalar : name.toUcs4()) {
        h = h * 33u + static_cast<quint32>(scalar);
    }
    return static_cast<int>(h % 12u);
}

int index(const QString& name) {
    const auto choices = storedChoices();
    const auto it = choices.find(name);
    if (it != choices.end() && it->second >= 0 && it->second < 12) {
        return static_cast<int>(it->second);
    }
    return derivedIndex(name);
}

void set(const QString& name, int index) {
    QVariantMap map;
    // The choices share one key, so the others must be copied over or the write would drop them.
    for (const auto& [key, value] : storedChoices()) map.insert(key, QVariant::fromValue(value));
    map.insert(name, QVariant::fromValue(static_cast<qint64>(index)));
    Settings::shared().setValue(kKey, map);
}

QColor colorAt(int index) {
    // The clamp keeps the array access in range: -1 gives entry 0 and 40 gives entry 11. 0x5B8DEF
    // splits into red 91, green 141 and blue 239.
    const quint32 hex = palette()[static_cast<size_t>(std::clamp(index, 0, 11))];
    return QColor(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
                  static_cast<int>(hex & 0xFF));
}

QColor color(const QString& name) {
    return colorAt(index(name));
}

}  // namespace ProjectColors
