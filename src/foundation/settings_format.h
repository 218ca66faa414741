#pragma once

#include <QByteArray>
#include <QSettings>
#include <QVariant>

#include <optional>

// The preferences file format: one JSON object whose values keep their exact types.
// Integers are written without a fraction and doubles always with one ("1.0"), so a
// double that happens to be whole reads back as a double.
namespace SettingsFormat {

// The QSettings format registered for the JSON file (registered on first use).
QSettings::Format format();

// JSON text of one value (bool, integer, double, text, map, list; others as text).
QByteArray encode(const QVariant& value);
// The whole map as a JSON object, keys sorted.
QByteArray encodeMap(const QSettings::SettingsMap& map);
// Parses a JSON object; none when the text is no JSON object.
std::optional<QSettings::SettingsMap> decodeMap(const QByteArray& json);
// A parsed JSON value as a typed QVariant (integers qint64, numbers with a fraction or
// exponent double, null invalid).
QVariant fromJson(const QJsonValue& value);

}  // namespace SettingsFormat
