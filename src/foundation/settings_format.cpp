/*
 * Turns a settings map into indented JSON text and back, and plugs both directions into QSettings
 * as a custom format. Writing goes from encodeMap down through appendMap and appendValue, which
 * call each other for nested values and append to one shared byte array. Reading goes through
 * decodeMap, which hands the text to Reader, a recursive parser that moves a single cursor over
 * the bytes. The two halves rely on each other: the writer gives every finite double a point or an
 * exponent, and the reader takes exactly that as the mark of a double.
 */
#include "foundation/settings_format.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>
#include <mutex>

namespace SettingsFormat {

namespace {

void appendString(QByteArray& out, const QString& text) {
    out += '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            case u'\n': out += "\\n"; break;
            case u'\r': out += "\\r"; break;
            case u'\t': out += "\\t"; break;
            case u'\b': out += "\\b"; break;
            case u'\f': out += "\\f"; break;
            default:
                if (u < 0x20 || u == 0x2028 || u == 0x2029 || c.isSurrogate()) {
                    // Surrogates are escaped one by one; the pair reads back intact.
                    out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
                } else {
                    out += QString(c).toUtf8();
                }
        }
    }
    out += '"';
}

void appendValue(QByteArray& out, const QVariant& value, int depth);

void appendDouble(QByteArray& out, double d) {
    // JSON has no NaN or infinity. The null written instead is dropped by decodeMap when it is a
    // top-level value, so such a key is absent after the next read.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    QByteArray text = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    // 3.0 prints as "3" and becomes "3.0", while 1e+22 already carries an exponent and stays.
    // Without the suffix the reader would return a qint64.
    if (!text.contains('.') && !text.contains('e') && !text.contains('E')) text += ".0";
    out += text;
}

// The depth is the nesting level of the braces: entries are indented by 2 * (depth + 1) spaces and
// the closing brace by 2 * depth. An empty map stays on one line as "{}". QVariantMap iterates in
// key order, so equal maps give equal text.
void appendMap(QByteArray& out, const QVariantMap& map, int depth) {
    out += '{';
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!first) out += ',';
        first = false;
        out += '\n' + QByteArray(2 * (depth + 1), ' ');
        appendString(out, it.key());
        out += ": ";
        appendValue(out, it.value(), depth + 1);
    }
    if (!map.isEmpty()) out += '\n' + QByteArray(2 * depth, ' ');
    out += '}';
}

// Anything that is neither a number, a boolean, a map nor a list ends in the default branch and is
// written as its toString() text, so it reads back as a QString, not as its former type.
void appendValue(QByteArray& out, const QVariant& value, int depth) {
    if (!value.isValid() || value.isNull()) {
        // A null QString is still text.
        if (value.typeId() == QMetaType::QString) {
            out += "\"\"";
            return;
        }
        out += "null";
        return;
    }
    switch (value.typeId()) {
        case QMetaType::Bool: out += value.toBool() ? "true" : "false"; return;
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
            out += QByteArray::number(value.toLongLong());
            return;
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar: {
            const qulonglong u = value.toULongLong();
            // The reader holds integers as qint64, so a larger unsigned value is written as a
            // double and loses precision: 18446744073709551615 becomes 1.8446744073709552e+19.
            if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
                appendDouble(out, static_cast<double>(u));
            } else {
                out += QByteArray::number(u);
            }
            return;
        }
        case QMetaType::Double:
        case QMetaType::Float: appendDouble(out, value.toDouble()); return;
        case QMetaType::QVariantMap: appendMap(out, value.toMap(), depth); return;
        case QMetaType::QVariantHash: {
            // A hash iterates in no fixed order; copying it into a map first keeps the output
            // sorted and stable between writes.
            QVariantMap map;
            const QVariantHash hash = value.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it) map.insert(it.key(), it.value());
            appendMap(out, map, depth);
            return;
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            const QVariantList list = value.toList();
            out += '[';
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (i) out += ", ";
                appendValue(out, list.at(i), depth + 1);
            }
            out += ']';
            return;
        }
        default: appendString(out, value.toString()); return;
    }
}

// QSettings calls this to load the file. An empty or blank file counts as an empty map, not as an
// error; for text that does not parse, the result is false and the map is left untouched.
bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty()) {
        map.clear();
        return true;
    }
    auto decoded = decodeMap(bytes);
    if (!decoded) return false;
    map = *decoded;
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
    const QByteArray bytes = encodeMap(map);
    // A short write and the -1 of a failed one both differ from the size, so either is reported to
    // QSettings as a failure.
    return device.write(bytes) == bytes.size();
}

}  // namespace

// Each registerFormat() call takes another of the limited custom format slots and returns a
// different value, so it runs once even when several threads arrive together. A failed
// registration is kept too: later calls then return InvalidFormat again. Keys that differ only in
// case stay separate.
QSettings::Format format() {
    static std::once_flag once;
    static QSettings::Format registered = QSettings::InvalidFormat;
    std::call_once(once, [] {
        registered = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson,
                                               Qt::CaseSensitive);
    });
    return registered;
}

QByteArray encode(const QVariant& value) {
    QByteArray out;
    appendValue(out, value, 0);
    return out;
}

QByteArray encodeMap(const QSettings::SettingsMap& map) {
    QVariantMap plain;
    for (auto it = map.cbegin(); it != map.cend(); ++it) plain.insert(it.key(), it.value());
    QByteArray out;
    appendMap(out, plain, 0);
    out += '\n';
    return out;
}

// Works on values already parsed by Qt and does not use Reader. A null inside a list or map stays
// there as an invalid QVariant, keeping the positions of the other list items.
QVariant fromJson(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Bool: return value.toBool();
        case QJsonValue::Double: return value.toVariant();  // qlonglong or double
        case QJsonValue::String: return value.toString();
        case QJsonValue::Array: {
            QVariantList list;
            for (const QJsonValue& item : value.toArray()) list.append(fromJson(item));
            return list;
        }
        case QJsonValue::Object: {
            QVariantMap map;
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                map.insert(it.key(), fromJson(it.value()));
            }
            return map;
        }
        default: return {};
    }
}

namespace {

// A strict JSON reader that keeps "1" (an integer) apart from "1.0" (a double), which
// QJsonDocument does not.
class Reader {
public:
    // Keeps pointers into the text without owning it, so the byte array must stay alive and
    // unchanged while the reader is in use.
    explicit Reader(const QByteArray& text) : p_(text.constData()), end_(p_ + text.size()) {}

    // In this class nullopt means a syntax error, while an optional holding an invalid QVariant is
    // a successfully read null. Text left after the value, as in "{} x", fails the whole document.
    std::optional<QVariant> document() {
        skipSpace();
        auto v = value(0);
        if (!v) return std::nullopt;
        skipSpace();
        if (p_ != end_) return std::nullopt;
        return v;
    }

private:
    // Bounds the recursion, and so the stack, on deeply nested input. The outermost value is level
    // 0; a value at level 257 is refused, and the document with it.
    static constexpr int kMaxDepth = 256;

    void skipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }

    // Checks the remaining length first, so the comparison cannot run past the end. Only the
    // prefix is matched: in "truex" the "x" is left for the caller, which rejects it.
    bool literal(const char* word) {
        const qsizetype n = qstrlen(word);
        if (end_ - p_ < n || qstrncmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    // Expects the cursor on the first character of the value, with white space already skipped,
    // and on success leaves it just behind the value. The first character alone selects the
    // branch; an unknown one ends in number(), which fails for want of digits.
    std::optional<QVariant> value(int depth) {
        if (p_ >= end_ || depth > kMaxDepth) return std::nullopt;
        switch (*p_) {
            case '{': return object(depth);
            case '[': return array(depth);
            case '"': {
                auto s = string();
                if (!s) return std::nullopt;
                return QVariant(*s);
            }
            case 't': if (literal("true")) return QVariant(true); return std::nullopt;
            case 'f': if (literal("false")) return QVariant(false); return std::nullopt;
            case 'n': if (literal("null")) return QVariant(); return std::nullopt;
            default: return number();
        }
    }

    std::optional<QVariant> object(int depth) {
        ++p_;  // {
        QVariantMap map;
        skipSpace();
        if (p_ < end_ && *p_ == '}') {
            ++p_;
            return QVariant(map);
        }
        // Each round reads one key and value. After a comma the next round insists on a quote, so
        // {"a":1,} is refused.
        for (;;) {
            skipSpace();
            if (p_ >= end_ || *p_ != '"') return std::nullopt;
            auto key = string();
            if (!key) return std::nullopt;
            skipSpace();
            if (p_ >= end_ || *p_ != ':') return std::nullopt;
            ++p_;
            skipSpace();
            auto v = value(depth + 1);
            if (!v) return std::nullopt;
            // A repeated key replaces the earlier value: {"a":1,"a":2} gives 2.
            map.insert(*key, *v);
            skipSpace();
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                continue;
            }
            if (p_ < end_ && *p_ == '}') {
                ++p_;
                return QVariant(map);
            }
            return std::nullopt;
        }
    }

    std::optional<QVariant> array(int depth) {
        ++p_;  // [
        QVariantList list;
        skipSpace();
        if (p_ < end_ && *p_ == ']') {
            ++p_;
            return QVariant(list);
        }
        for (;;) {
            skipSpace();
            // After a trailing comma, as in [1,], value() meets the bracket, finds no number and
            // fails the array.
            auto v = value(depth + 1);
            if (!v) return std::nullopt;
            list.append(*v);
            skipSpace();
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                continue;
            }
            if (p_ < end_ && *p_ == ']') {
                ++p_;
                return QVariant(list);
            }
            return std::nullopt;
        }
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    std::optional<QString> string() {
        ++p_;  // "
        QByteArray utf8;
        QString out;
        auto flush = [&] {
            out += QString::fromUtf8(utf8);
            utf8.clear();
        };
        while (p_ < end_) {
            const char c = *p_++;
            if (c == '"') {
                flush();
                return out;
            }
            // The cast matters where char is signed: bytes from 0x80 up, which are part of UTF-8
            // characters, would be negative and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                utf8 += c;
                continue;
            }
            if (p_ >= end_) return std::nullopt;
            const char e = *p_++;
            switch (e) {
                case '"': utf8 += '"'; break;
                case '\\': utf8 += '\\'; break;
                case '/': utf8 += '/'; break;
                case 'b': utf8 += '\b'; break;
                case 'f': utf8 += '\f'; break;
                case 'n': utf8 += '\n'; break;
                case 'r': utf8 += '\r'; break;
                case 't': utf8 += '\t'; break;
                case 'u': {
                    if (end_ - p_ < 4) return std::nullopt;
                    int code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int d = hexDigit(p_[i]);
                        if (d < 0) return std::nullopt;
                        code = code * 16 + d;
                    }
                    p_ += 4;
                    // The bytes gathered so far come before the escaped unit, so they have to be
                    // moved to the result first to keep the order.
                    flush();
                    out += QChar(static_cast<char16_t>(code));
                    break;
                }
                default: return std::nullopt;
            }
        }
        // The text ended before the closing quote.
        return std::nullopt;
    }

    // The spelling decides the type, not the value: "1" is a qint64, "1.0" and "1e3" are doubles.
    // At least one digit is required before the point, after it and in the exponent, so "-", ".5"
    // and "1." fail.
    std::optional<QVariant> number() {
        const char* start = p_;
        bool integral = true;
        if (p_ < end_ && *p_ == '-') ++p_;
        const char* digits = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        if (p_ == digits) return std::nullopt;
        if (p_ < end_ && *p_ == '.') {
            integral = false;
            ++p_;
            const char* fraction = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            if (p_ == fraction) return std::nullopt;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            const char* exponent = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            if (p_ == exponent) return std::nullopt;
        }
        const QByteArray text(start, p_ - start);
        bool ok = false;
        if (integral) {
            const qint64 n = text.toLongLong(&ok);
            // An integer beyond the qint64 range, such as 9223372036854775808, falls through and
            // is read as a double.
            if (ok) return QVariant::fromValue<qint64>(n);
        }
        // A number too large for a double (1e999) is still a number: its key is dropped, the
        // others are kept.
        const double d = text.toDouble(&ok);
        // An invalid QVariant rather than nullopt, since nullopt would make the whole document
        // fail.
        if (!ok || !std::isfinite(d)) return QVariant();
        return QVariant(d);
    }

    // Next unread byte. It only moves forward; after a failure it is not put back, so parsing
    // cannot resume.
    const char* p_;
    const char* end_;
};

}  // namespace

// Valid JSON that is not an object, such as a list or a bare number, is refused just like broken
// text.
std::optional<QSettings::SettingsMap> decodeMap(const QByteArray& json) {
    const std::optional<QVariant> document = Reader(json).document();
    if (!document || document->typeId() != QMetaType::QVariantMap) return std::nullopt;
    QSettings::SettingsMap map;
    const QVariantMap object = document->toMap();
    for (auto it = object.cbegin(); it != object.cend(); ++it) {
        // A top-level null means no value, so {"a":null,"b":1} gives only "b". Nulls deeper inside
        // maps and lists are kept.
        if (it.value().isValid()) map.insert(it.key(), it.value());
    }
    return map;
}

}  // namespace SettingsFormat
