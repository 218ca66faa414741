/*
 * Keeps the application's preferences in one JSON file and gives typed access to them. Reads fetch
 * a QVariant from the store under the mutex and convert it leniently or fall back to a default;
 * writes are brought to a few plain types first and reach the file later, through a delayed flush.
 * Opening the store moves an unusable file aside, or works in memory if it can't, and keeps a
 * message about it for the user. The constructor opens the store before it takes over values from
 * an older settings file, because that step reads and writes the store. Methods ending in Locked
 * expect the caller to hold the mutex.
 */
#include "foundation/settings.h"

#include "foundation/data_directory.h"
#include "foundation/settings_format.h"
#include "foundation/text_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDateTime>
#include <QSettings>
#include <QStandardPaths>
#include <QtDebug>

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The leading part of a text as the store's conversions read it: white space
// skipped, then an optional sign and what follows.
QString leadingTrimmed(const QString& text) {
    // Only the front is trimmed; what follows the number or word is left for the callers, which
    // stop at the first character they can't use.
    int i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    return text.mid(i);
}

// Skips a sign and leading zeros, then decides by the next character alone: "Yes", "true", "-3"
// and "007" are true; "no", "000", "0.5" and an empty text are false.
bool textToBool(const QString& text) {
    QString rest = leadingTrimmed(text);
    if (!rest.isEmpty() && (rest.at(0) == QLatin1Char('+') || rest.at(0) == QLatin1Char('-'))) {
        rest = rest.mid(1);
    }
    int i = 0;
    while (i < rest.size() && rest.at(i) == QLatin1Char('0')) ++i;
    if (i >= rest.size()) return false;
    const QChar c = rest.at(i);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') ||
           c == QLatin1Char('t') || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

double textToDouble(const QString& text) {
    const QByteArray bytes = leadingTrimmed(text).toLatin1();
    // The longest leading decimal number; 0 when there is none.
    int end = 0;
    const int n = bytes.size();
    if (end < n && (bytes[end] == '+' || bytes[end] == '-')) ++end;
    int digits = 0;
    while (end < n && bytes[end] >= '0' && bytes[end] <= '9') ++end, ++digits;
    if (end < n && bytes[end] == '.') {
        ++end;
        while (end < n && bytes[end] >= '0' && bytes[end] <= '9') ++end, ++digits;
    }
    // Digits before and after the point count together, so ".5" and "5." are numbers, while "-"
    // and "." are not.
    if (digits == 0) return 0.0;
    // The exponent belongs to the number only if at least one digit follows: "2e3" gives 2000, but
    // "2e" and "2e+" give 2.
    if (end < n && (bytes[end] == 'e' || bytes[end] == 'E')) {
        int e = end + 1;
        if (e < n && (bytes[e] == '+' || bytes[e] == '-')) ++e;
        int expDigits = 0;
        while (e < n && bytes[e] >= '0' && bytes[e] <= '9') ++e, ++expDigits;
        if (expDigits > 0) end = e;
    }
    bool ok = false;
    const double v = QByteArray(bytes.constData(), end).toDouble(&ok);
    // A number too large for a double, such as "1e999", ends as 0 and not as infinity.
    return ok && std::isfinite(v) ? v : 0.0;
}

// Casting a double outside the qint64 range is undefined in C++, so the limits are tested first.
// NaN needs its own test because it fails both comparisons. The upper literal rounds to 2^63, one
// more than the largest qint64, hence >= and not >.
qint64 clampToInt64(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);  // cut towards zero
}

// Bool is left out on purpose of the callers' order: they test for it separately, before or
// instead of this.
bool isIntegerType(int typeId) {
    switch (typeId) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar: return true;
        default: return false;
    }
}

// Gives an answer for whatever the store holds: an absent key, a map or a list is false, a number
// is true unless it is 0, and a text goes through textToBool.
bool toBoolConverted(const QVariant& v) {
    if (!v.isValid()) return false;
    const int type = v.typeId();
    if (type == QMetaType::Bool) return v.toBool();
    if (isIntegerType(type)) return v.toLongLong() != 0;
    if (type == QMetaType::Double || type == QMetaType::Float) return v.toDouble() != 0.0;
    if (type == QMetaType::QString) return textToBool(v.toString());
    return false;
}

// Fractions are cut towards zero and large values held at the limits: 2.9 gives 2, the text "45.7"
// gives 45 and 1e30 gives the largest qint64. Absent keys, maps and lists give 0.
qint64 toIntConverted(const QVariant& v) {
    if (!v.isValid()) return 0;
    const int type = v.typeId();
    if (type == QMetaType::Bool) return v.toBool() ? 1 : 0;
    if (isIntegerType(type)) return v.toLongLong();
    if (type == QMetaType::Double || type == QMetaType::Float) return clampToInt64(v.toDouble());
    if (type == QMetaType::QString) return clampToInt64(textToDouble(v.toString()));
    return 0;
}

// Follows the same order of types as toIntConverted but keeps the fraction, so the text "12.5"
// gives 12.5. What can't be converted gives 0.
double toDoubleConverted(const QVariant& v) {
    if (!v.isValid()) return 0.0;
    const int type = v.typeId();
    if (type == QMetaType::Bool) return v.toBool() ? 1.0 : 0.0;
    if (isIntegerType(type)) return static_cast<double>(v.toLongLong());
    if (type == QMetaType::Double || type == QMetaType::Float) return v.toDouble();
    if (type == QMetaType::QString) return textToDouble(v.toString());
    return 0.0;
}

// Values as the file keeps them: 64-bit integers, doubles, bools, texts, maps, lists.
QVariant normalised(const QVariant& v) {
    // Works through maps and lists recursively, so nested values follow the same rules. Types not
    // named here, such as bools and texts, come back unchanged.
    const int type = v.typeId();
    if (isIntegerType(type)) {
        // An unsigned value above the largest qint64 would turn negative in toLongLong. It is kept
        // as a double instead, which holds its size but perhaps not its last digits. ULong is
        // tested too because it has 64 bits on some platforms.
        if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
            const qulonglong u = v.toULongLong();
            if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
                return static_cast<double>(u);
            }
        }
        return QVariant::fromValue<qint64>(v.toLongLong());
    }
    if (type == QMetaType::Float) return v.toDouble();
    if (type == QMetaType::QVariantMap) {
        QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) it.value() = normalised(it.value());
        return map;
    }
    // A hash becomes a map, since the readers of stored maps test for QVariantMap and nothing
    // else.
    if (type == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = v.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
            map.insert(it.key(), normalised(it.value()));
        }
        return map;
    }
    // A list of texts becomes a general list, so both kinds are held as one type.
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        QVariantList list = v.toList();
        for (auto& item : list) item = normalised(item);
        return list;
    }
    return v;
}

// The preferences file, written at most once a second: a burst of writes (a name typed key by
// key) is one write of the file, not one per key. Due writes go out at the latest when the
// application quits or the store is dropped.
class PreferenceFile : public QSettings {
public:
    // The callback leads back to Settings::flush, so that a delayed write also takes the settings
    // mutex and notes a failure to save.
    PreferenceFile(const QString& path, std::function<void()> flush)
        : QSettings(path, SettingsFormat::format()), flush_(std::move(flush)) {}

    static constexpr int writeDelayMs = 1000;

protected:
    bool event(QEvent* event) override {
        // QSettings asks for this once after the first change since it last wrote the file.
        if (event->type() != QEvent::UpdateRequest) return QSettings::event(event);
        // The timer is made at the first event and not in the constructor, because the store may
        // be moved to another thread after construction. Here the code already runs in the thread
        // whose event loop will fire it.
        if (!timer_) {
            timer_ = new QTimer(this);
            timer_->setSingleShot(true);
            timer_->setInterval(writeDelayMs);
            QObject::connect(timer_, &QTimer::timeout, this, [this] { flush_(); });
        }
        // A running timer is not restarted. The delay counts from the first change, so steady
        // typing can't put off the write for as long as it lasts. Returning true without calling
        // the base class keeps QSettings from writing at once.
        if (!timer_->isActive()) timer_->start();
        return true;
    }

private:
    std::function<void()> flush_;
    QTimer* timer_ = nullptr;
};

}  // namespace

// The path is worked out anew at each call, so opening, error messages and the test helpers agree
// on it. If the platform names no configuration folder, ".config" in the home folder is used.
QString Settings::filePath() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/Tarnvelle/preferences.json"));
}

Settings& Settings::shared() {
    static Settings instance;  // thread-safe one-time creation
    return instance;
}

Settings::Settings() {
    Lock lock(mutex_);
    openStoreLocked();
    takeOverLegacyLocked();
}

namespace {

// A free name beside `path` for a preferences file that could not be used: a second failure
// never overwrites the copy kept from the first.
QString asideName(const QString& path) {
    const QString base = path + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    // The link test is needed beside exists(), which follows links and is false for one whose
    // target is gone. When the name with the time is taken, "-2" is tried, then "-3" and so on.
    for (int n = 2; QFileInfo(name).exists() || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

}  // namespace

// Ends in one of three states: a store on the file, a store on a fresh file after the old one was
// moved aside, or a store in memory only. fileProblem_ is cleared first, so it describes this
// opening and not an earlier one. The caller holds the mutex.
void Settings::openStoreLocked() {
    const QString path = filePath();
    // Without the folder the first write of a new installation would have nowhere to go.
    QDir().mkpath(QFileInfo(path).absolutePath());
    fileProblem_.reset();
    const QFileInfo info(path);
    // Read only a plain file of a sane size: preferences are a few kilobytes, and QSettings
    // parses the whole file on the main thread at start and writes it whole after each change.
    const bool present = info.exists() || info.isSymLink();
    // isFile follows links: a link to a regular file counts as plain, while a folder or a link
    // without a target does not and is moved aside below.
    const bool plain = info.isFile();
    if (present && (!plain || info.size() > maxFileBytes)) {
        const QString aside = asideName(path);
        // The size in the message is read through info after the rename. That works because
        // QFileInfo keeps the details it has already fetched; 2500000 bytes show as "2.5".
        if (QFile::rename(path, aside)) {
            fileProblem_ = (plain ? QStringLiteral("The preferences file was too large to read (%1 MB); it is kept as "
                                                   "\u201C%2\u201D. Tarnvelle starts with its default preferences.")
                                        .arg(QString::number(double(info.size()) / 1e6, 'f', 1), aside)
                                  : QStringLiteral("The preferences file \u201C%1\u201D was not a file; it is kept as "
                                                   "\u201C%2\u201D. Tarnvelle starts with its default preferences.")
                                        .arg(path, aside));
        } else {
            fileProblem_ = QStringLiteral("The preferences file \u201C%1\u201D can't be used. Changes to the "
                                          "preferences are kept only until Tarnvelle quits.")
                               .arg(path);
        }
        qWarning().noquote() << *fileProblem_;
    }
    // fileProblem_ is also set when the rename worked, so the path is checked again to tell the
    // two cases apart. Once the old file is gone, a normal store is opened there.
    if (fileProblem_ && QFileInfo::exists(path)) {
        // The file is still in the way: preferences live in memory only.
        store_ = std::make_unique<PreferenceFile>(QString(), [this] { flush(); });
        adoptStoreLocked();
        return;
    }
    store_ = std::make_unique<PreferenceFile>(path, [this] { flush(); });
    adoptStoreLocked();
    // QSettings reads the file while it is constructed, so a format error is already known here,
    // before a preference has been read or changed.
    if (store_->status() != QSettings::FormatError) return;
    // An unreadable file would be overwritten by the next write; keep it aside instead.
    store_.reset();
    // The store was dropped before the file is moved. It had no changes yet, so dropping it wrote
    // nothing over the content to be kept.
    const QString aside = asideName(path);
    QFile::rename(path, aside);
    fileProblem_ = QStringLiteral("The preferences file could not be read; it is kept as \u201C%1\u201D. Tarnvelle "
                                  "starts with its default preferences.")
                       .arg(aside);
    qWarning().noquote() << *fileProblem_;
    store_ = std::make_unique<PreferenceFile>(path, [this] { flush(); });
    adoptStoreLocked();
}

std::optional<QString> Settings::fileProblem() const {
    Lock lock(mutex_);
    return fileProblem_;
}

// The store writes the file from the main thread's event loop, a moment after a change, and
// at the latest when the application quits.
void Settings::adoptStoreLocked() {
    // The first use of the settings may come from a worker thread, or before the application
    // object exists. A store left in a thread without an event loop would not get its update
    // event, so it is moved to the application's thread. This must happen right after
    // construction, as an object can only be pushed away from its current thread.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && store_->thread() != app->thread()) store_->moveToThread(app->thread());
    // The store is the context of the connection, so a store that is replaced later takes its
    // connection with it and flush is not called twice at quitting.
    if (app) QObject::connect(app, &QCoreApplication::aboutToQuit, store_.get(), [this] { flush(); });
}

// Reached from the store's timer and from aboutToQuit. sync writes the pending changes and also
// takes in changes made to the file by others.
void Settings::flush() {
    Lock lock(mutex_);
    store_->sync();
    // An earlier message stays, since it tells where the old file went or why nothing is saved; a
    // repeated failure to write doesn't replace it.
    if (store_->status() == QSettings::AccessError && !fileProblem_)
        fileProblem_ = QStringLiteral("The preferences can't be saved to \u201C%1\u201D. Changes are kept only "
                                      "until Tarnvelle quits.")
                           .arg(filePath());
}

// Destroying the store lets QSettings write changes that are still pending, which matters when
// there was no application object to announce its quit.
Settings::~Settings() = default;

// Takes over two values from the older settings file. The key "idleSeconds" doubles as the mark
// that this was done: it is written at the end in each case, with 30 if there was no usable value,
// so later starts return at the first line and don't overwrite what the user has changed since.
void Settings::takeOverLegacyLocked() {
    if (containsLocked(QStringLiteral("idleSeconds"))) return;
    qint64 threshold = 30;
    QFile file(dataFilePath(QStringLiteral("settings.json")));
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (document.isObject()) {
            const QJsonObject object = document.object();
            const QJsonValue idle = object.value(QStringLiteral("idle_seconds"));
            if (idle.isDouble()) {
                const QVariant v = idle.toVariant();
                // A JSON number held as an integer arrives as LongLong and is taken as it is.
                // Others go through the check below: 45.0 gives 45, while 45.5 leaves the default
                // of 30.
                if (v.typeId() == QMetaType::LongLong) {
                    threshold = v.toLongLong();
                } else {
                    // A whole number written with a fraction ("45.0") is still a count.
                    const double d = idle.toDouble();
                    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15) {
                        threshold = static_cast<qint64>(d);
                    }
                }
            }
            const QJsonValue top = object.value(QStringLiteral("always_on_top"));
            // Only a real JSON bool is taken over. Otherwise "pinned" stays absent, which reads as
            // false.
            if (top.isBool()) setValueLocked(QStringLiteral("pinned"), top.toBool());
        }
    }
    setValueLocked(QStringLiteral("idleSeconds"), QVariant::fromValue<qint64>(threshold));
}

// This and the next two helpers don't lock, so that a caller can join several steps under one
// lock.
bool Settings::containsLocked(const QString& key) const {
    return store_->contains(key);
}

QVariant Settings::valueLocked(const QString& key) const { return store_->value(key); }

void Settings::setValueLocked(const QString& key, const QVariant& value) {
    // An invalid value would not survive a restart; it means "no value".
    if (!value.isValid()) {
        store_->remove(key);
    } else {
        // Converting on the way in makes a value have the same type right after it is set as after
        // the file has been read again, which the type checks in the readers rely on.
        store_->setValue(key, normalised(value));
    }
}

bool Settings::contains(const QString& key) const {
    Lock lock(mutex_);
    return containsLocked(key);
}

QVariant Settings::value(const QString& key) const {
    Lock lock(mutex_);
    return valueLocked(key);
}

void Settings::setValue(const QString& key, const QVariant& value) {
    Lock lock(mutex_);
    setValueLocked(key, value);
}

void Settings::remove(const QString& key) {
    Lock lock(mutex_);
    store_->remove(key);
}

// value() locks and returns its own copy, so the conversion can run after the mutex is released.
// These three don't tell an absent key from a stored false or 0.
bool Settings::boolValue(const QString& key) const { return toBoolConverted(value(key)); }
qint64 Settings::intValue(const QString& key) const { return toIntConverted(value(key)); }
double Settings::doubleValue(const QString& key) const { return toDoubleConverted(value(key)); }

// One lock covers the test and the read, so the key can't vanish in between. The fallback is for
// an absent key only: if "roundMinutes" holds the text "abc", intOr gives 0 and not the fallback.
bool Settings::boolOr(const QString& key, bool fallback) const {
    Lock lock(mutex_);
    if (!containsLocked(key)) return fallback;
    return toBoolConverted(valueLocked(key));
}

qint64 Settings::intOr(const QString& key, qint64 fallback) const {
    Lock lock(mutex_);
    if (!containsLocked(key)) return fallback;
    return toIntConverted(valueLocked(key));
}

double Settings::doubleOr(const QString& key, double fallback) const {
    Lock lock(mutex_);
    if (!containsLocked(key)) return fallback;
    return toDoubleConverted(valueLocked(key));
}

// Stricter than the number and bool readers: a value that isn't a text is not converted but
// replaced by the fallback, so a stored 5 under "sortKey" reads as "lastEdited".
QString Settings::textOr(const QString& key, const QString& fallback) const {
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QString) return fallback;
    return v.toString();
}

// The order matters: the cleared store is synced so that dropping it has nothing left to write,
// and it is dropped before the file is removed, so it can't bring the file back. The older
// settings are not taken over again here.
void Settings::resetForTesting() {
    Lock lock(mutex_);
    store_->clear();
    store_->sync();
    store_.reset();
    QFile::remove(filePath());
    openStoreLocked();
}

// Dropping the store writes what is pending, and the new one reads it back from the file, much as
// a restart would.
void Settings::reopenForTesting() {
    Lock lock(mutex_);
    store_.reset();
    openStoreLocked();
}

// Has an effect only while "idleSeconds" is absent, as it is after resetForTesting.
void Settings::importLegacyForTesting() {
    Lock lock(mutex_);
    takeOverLegacyLocked();
}

// Preferences. Absent keys whose default is false or 0 read through the conversion
// (which gives false or 0); the others give their default only when absent.

qint64 Settings::idleSeconds() const {
    // The range the settings offer: 5 s up to a year.
    return std::clamp<qint64>(intValue(QStringLiteral("idleSeconds")), 5, 31536000);
}
// Stored as given; the range is applied on reading. A 2 stays 2 in the file and reads back as 5,
// which is also what an absent key gives.
void Settings::setIdleSeconds(qint64 v) {
    setValue(QStringLiteral("idleSeconds"), QVariant::fromValue<qint64>(v));
}

bool Settings::pinned() const { return boolValue(QStringLiteral("pinned")); }
void Settings::setPinned(bool v) { setValue(QStringLiteral("pinned"), v); }

// The text is not checked against a list of known keys, so a caller must expect others from an
// edited file.
QString Settings::sortKey() const {
    return textOr(QStringLiteral("sortKey"), QStringLiteral("lastEdited"));
}
void Settings::setSortKey(const QString& v) { setValue(QStringLiteral("sortKey"), v); }

bool Settings::sortAscending() const { return boolValue(QStringLiteral("sortAscending")); }
void Settings::setSortAscending(bool v) { setValue(QStringLiteral("sortAscending"), v); }

// The match is exact, and anything but "light" and "system" gives dark, so an absent key, a
// misspelt text and "Light" do too.
Appearance Settings::appearance() const {
    const QString text = textOr(QStringLiteral("appearance"), QString());
    if (text == QLatin1String("light")) return Appearance::light;
    if (text == QLatin1String("system")) return Appearance::system;
    return Appearance::dark;
}
// The text that rawValue gives has to match the ones compared in appearance(), or the choice reads
// back as dark. A new value needs a change in both places.
void Settings::setAppearance(Appearance v) { setValue(QStringLiteral("appearance"), rawValue(v)); }

// A preference that is on by default needs boolOr, because boolValue would read the absent key as
// false.
bool Settings::showWithResolve() const { return boolOr(QStringLiteral("showWithResolve"), true); }
void Settings::setShowWithResolve(bool v) { setValue(QStringLiteral("showWithResolve"), v); }

// Shared by mode() and lastVisibleMode(), so both fall back to full for absent or unknown text.
static Mode modeFromText(const QString& text) {
    if (text == QLatin1String("mini")) return Mode::mini;
    if (text == QLatin1String("menubar")) return Mode::menubar;
    return Mode::full;
}

Mode Settings::lastVisibleMode() const {
    return modeFromText(textOr(QStringLiteral("lastVisibleMode"), QString()));
}
void Settings::setLastVisibleMode(Mode v) {
    setValue(QStringLiteral("lastVisibleMode"), rawValue(v));
}

double Settings::defaultRate() const { return doubleValue(QStringLiteral("defaultRate")); }
void Settings::setDefaultRate(double v) { setValue(QStringLiteral("defaultRate"), v); }

// 60 applies only when the key is absent. A stored 0 stays 0, and a negative number reads as 0.
qint64 Settings::roundMinutes() const {
    return std::max<qint64>(0, intOr(QStringLiteral("roundMinutes"), 60));
}
void Settings::setRoundMinutes(qint64 v) {
    setValue(QStringLiteral("roundMinutes"), QVariant::fromValue<qint64>(v));
}

qint64 Settings::roundAfterMinutes() const {
    return std::max<qint64>(0, intOr(QStringLiteral("roundAfterMinutes"), 15));
}
void Settings::setRoundAfterMinutes(qint64 v) {
    setValue(QStringLiteral("roundAfterMinutes"), QVariant::fromValue<qint64>(v));
}

// A stored 0 is kept as a rate of 0; only an absent key gives 0.44.
double Settings::distanceRate() const { return doubleOr(QStringLiteral("distanceRate"), 0.44); }
void Settings::setDistanceRate(double v) { setValue(QStringLiteral("distanceRate"), v); }

QString Settings::sidebar() const { return textOr(QStringLiteral("sidebar"), QStringLiteral("open")); }
void Settings::setSidebar(const QString& v) { setValue(QStringLiteral("sidebar"), v); }

qint64 Settings::calMergeMinutes() const {
    return std::max<qint64>(0, intOr(QStringLiteral("calMergeMinutes"), 5));
}
void Settings::setCalMergeMinutes(qint64 v) {
    setValue(QStringLiteral("calMergeMinutes"), QVariant::fromValue<qint64>(v));
}

qint64 Settings::calHideMinutes() const {
    return std::max<qint64>(0, intOr(QStringLiteral("calHideMinutes"), 5));
}
void Settings::setCalHideMinutes(qint64 v) {
    setValue(QStringLiteral("calHideMinutes"), QVariant::fromValue<qint64>(v));
}

bool Settings::calColorByProject() const { return boolValue(QStringLiteral("calColorByProject")); }
void Settings::setCalColorByProject(bool v) { setValue(QStringLiteral("calColorByProject"), v); }

bool Settings::lastFilmByDay() const { return boolOr(QStringLiteral("lastFilmByDay"), true); }
void Settings::setLastFilmByDay(bool v) { setValue(QStringLiteral("lastFilmByDay"), v); }

double Settings::lastFilmDayRate() const { return doubleValue(QStringLiteral("lastFilmDayRate")); }
void Settings::setLastFilmDayRate(double v) { setValue(QStringLiteral("lastFilmDayRate"), v); }

double Settings::lastFilmHourRate() const { return doubleValue(QStringLiteral("lastFilmHourRate")); }
void Settings::setLastFilmHourRate(double v) { setValue(QStringLiteral("lastFilmHourRate"), v); }

QString Settings::currency() const { return textOr(QStringLiteral("currency"), QStringLiteral("EUR")); }
void Settings::setCurrency(const QString& v) { setValue(QStringLiteral("currency"), v); }

bool Settings::askAboutAway() const { return boolOr(QStringLiteral("askAboutAway"), true); }
void Settings::setAskAboutAway(bool v) { setValue(QStringLiteral("askAboutAway"), v); }

QString Settings::reportName() const { return textOr(QStringLiteral("reportName"), QString()); }
void Settings::setReportName(const QString& v) {
    // The name is passed through cleanInput before it is stored and not again on reading. The
    // other text setters store what they are given.
    setValue(QStringLiteral("reportName"), cleanInput(v, 120, false));
}

QString Settings::reportLogo() const { return textOr(QStringLiteral("reportLogo"), QStringLiteral("none")); }
void Settings::setReportLogo(const QString& v) { setValue(QStringLiteral("reportLogo"), v); }

QString Settings::reportAccent() const {
    return textOr(QStringLiteral("reportAccent"), QStringLiteral("#3D7BFF"));
}
void Settings::setReportAccent(const QString& v) { setValue(QStringLiteral("reportAccent"), v); }

bool Settings::reportHideRates() const { return boolValue(QStringLiteral("reportHideRates")); }
void Settings::setReportHideRates(bool v) { setValue(QStringLiteral("reportHideRates"), v); }

// Takes bools only, without conversion. One value of another type, such as 1 or "true", discards
// the whole map and not just that entry. An empty result can thus mean absent, unusable or stored
// empty.
std::map<QString, bool> Settings::reportInclude() const {
    const QVariant v = value(QStringLiteral("reportInclude"));
    std::map<QString, bool> result;
    if (v.typeId() != QMetaType::QVariantMap) return result;
    const QVariantMap map = v.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::Bool) return {};
        result[it.key()] = it.value().toBool();
    }
    return result;
}
// Replaces the stored map as a whole, so a key missing from v is gone afterwards.
void Settings::setReportInclude(const std::map<QString, bool>& v) {
    QVariantMap map;
    for (const auto& [key, on] : v) map.insert(key, on);
    setValue(QStringLiteral("reportInclude"), map);
}

bool Settings::workCalendarOpen() const { return boolOr(QStringLiteral("workCalendarOpen"), true); }
void Settings::setWorkCalendarOpen(bool v) { setValue(QStringLiteral("workCalendarOpen"), v); }

QString Settings::workCalendarMode() const {
    return textOr(QStringLiteral("workCalendarMode"), QStringLiteral("month"));
}
void Settings::setWorkCalendarMode(const QString& v) { setValue(QStringLiteral("workCalendarMode"), v); }

bool Settings::hideCompleted() const { return boolValue(QStringLiteral("hideCompleted")); }
void Settings::setHideCompleted(bool v) { setValue(QStringLiteral("hideCompleted"), v); }

bool Settings::notifyBudget() const { return boolOr(QStringLiteral("notifyBudget"), true); }
void Settings::setNotifyBudget(bool v) { setValue(QStringLiteral("notifyBudget"), v); }

bool Settings::notifyRetainer() const { return boolOr(QStringLiteral("notifyRetainer"), true); }
void Settings::setNotifyRetainer(bool v) { setValue(QStringLiteral("notifyRetainer"), v); }

bool Settings::notifyForgotten() const { return boolOr(QStringLiteral("notifyForgotten"), true); }
void Settings::setNotifyForgotten(bool v) { setValue(QStringLiteral("notifyForgotten"), v); }

bool Settings::notifyWeekly() const { return boolOr(QStringLiteral("notifyWeekly"), true); }
void Settings::setNotifyWeekly(bool v) { setValue(QStringLiteral("notifyWeekly"), v); }

bool Settings::groupByClient() const { return boolValue(QStringLiteral("groupByClient")); }
void Settings::setGroupByClient(bool v) { setValue(QStringLiteral("groupByClient"), v); }

bool Settings::onboarded() const { return boolValue(QStringLiteral("onboarded")); }
void Settings::setOnboarded(bool v) { setValue(QStringLiteral("onboarded"), v); }

Mode Settings::mode() const { return modeFromText(textOr(QStringLiteral("mode"), QString())); }
void Settings::setMode(Mode v) { setValue(QStringLiteral("mode"), rawValue(v)); }

// Both coordinates are read under one lock, so they belong to the same setMiniOrigin call. "miniX"
// alone decides whether there is a position; if only "miniY" is missing, it reads as 0.
std::optional<QPointF> Settings::miniOrigin() const {
    Lock lock(mutex_);
    if (!containsLocked(QStringLiteral("miniX"))) return std::nullopt;
    return QPointF(toDoubleConverted(valueLocked(QStringLiteral("miniX"))),
                   toDoubleConverted(valueLocked(QStringLiteral("miniY"))));
}
void Settings::setMiniOrigin(const std::optional<QPointF>& v) {
    // No value means no change: the stored position stays and is not removed.
    if (!v) return;
    Lock lock(mutex_);
    // Written straight to the store, because plain doubles need no conversion. Both writes share
    // one lock, so a reader can't see a new x with an old y.
    store_->setValue(QStringLiteral("miniX"), v->x());
    store_->setValue(QStringLiteral("miniY"), v->y());
}
