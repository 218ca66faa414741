/*
 * Switches launch at login on and off through a desktop entry in the user's autostart folder. That
 * file is the only record of the setting: set writes or removes it, isEnabled reads it back, and
 * refresh rewrites it when it names another program than the current one. The program's path comes
 * from executable(), so setProgram has to be called before set or refresh to have an effect on
 * them. The started-by-login flag is separate and holds whatever the caller stores.
 */
#include "foundation/login_item.h"

#include "foundation/brand.h"
#include "foundation/whole_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QtDebug>

#include <atomic>

namespace LoginItem {

namespace {

// Atomic, so it can be set and read from different threads; the two paths below are plain strings
// without that guarantee.
std::atomic<bool> gStartedByLogin{false};
QString gExecutableForTesting;
QString gProgram;

// The first path that is set wins: the one for tests, then the one given to setProgram, then the
// running binary.
QString executable() {
    if (!gExecutableForTesting.isEmpty()) return gExecutableForTesting;
    if (!gProgram.isEmpty()) return gProgram;
    return QCoreApplication::applicationFilePath();
}

// One argument of an Exec line, quoted when it holds anything but plain characters
// (desktop entry rules: inside quotes ", `, $ and \ are escaped with a backslash).
QString quotedArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument needs its quotes, since without them it would vanish from the line.
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument) {
        if (reserved.contains(c)) needsQuotes = true;
    }
    QString text = argument;
    if (needsQuotes) {
        QString escaped;
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\')) {
                escaped += QLatin1Char('\\');
            }
            escaped += c;
        }
        text = QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    // Field codes start with "%"; a literal one is doubled.
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return text;
}

// A string value of a desktop entry: backslashes and line breaks escaped.
QString entryValue(const QString& value) {
    QString out;
    // One pass over the characters, so that a backslash added for a line break is not itself
    // escaped again.
    for (const QChar c : value) {
        switch (c.unicode()) {
            case u'\\': out += QStringLiteral("\\\\"); break;
            case u'\n': out += QStringLiteral("\\n"); break;
            case u'\r': out += QStringLiteral("\\r"); break;
            case u'\t': out += QStringLiteral("\\t"); break;
            default: out += c;
        }
    }
    return out;
}

void logFailure(const QString& description) {
    qWarning().noquote() << QStringLiteral("Launch at login change failed: ") + description;
}

}  // namespace

QString entryPath() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/autostart/tarnvelle.desktop"));
}

bool isEnabled() {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    bool inEntry = false;
    bool ours = false;
    bool disabled = false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Only keys of the main group count; another group in the same file may have an Exec
            // of its own.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec")) {
            // The entry counts as on only if its command carries the login argument as a word of
            // its own. Splitting at spaces finds it because set writes it last and unquoted.
            ours = value.split(QLatin1Char(' '), Qt::SkipEmptyParts)
                       .contains(QLatin1String(loginLaunchArgument));
        } else if (key == QLatin1String("Hidden")) {
            // Desktop tools can switch an entry off with this key or the one below while leaving
            // the file in place, so its existence alone proves nothing.
            if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) disabled = true;
        } else if (key == QLatin1String("X-GNOME-Autostart-enabled")) {
            if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) disabled = true;
        }
    }
    return ours && !disabled;
}

// Failures are only logged; a caller that must know the outcome asks isEnabled() afterwards.
void set(bool enabled) {
    const QString path = entryPath();
    if (!enabled) {
        QFile file(path);
        // A file that is already gone is no failure, so switching off twice is harmless.
        if (file.exists() && !file.remove()) logFailure(file.errorString());
        return;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        logFailure(QStringLiteral("cannot create the folder %1").arg(QFileInfo(path).absolutePath()));
        return;
    }
    const QString name = entryValue(Brand::name());
    // The text is built anew and nothing is taken over from an existing file, so a Hidden=true set
    // there earlier disappears and the entry is on again.
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + name + QLatin1Char('\n');
    // Two layers of escaping, in this order: first the quoting of the argument, then that of the
    // string value. The path /a$b becomes "/a\$b" and stands in the file as "/a\\$b"; entryProgram
    // undoes the layers in reverse.
    text += QStringLiteral("Exec=") +
            entryValue(quotedArgument(executable()) + QLatin1Char(' ') +
                       QLatin1String(loginLaunchArgument)) +
            QLatin1Char('\n');
    text += QStringLiteral("Icon=tarnvelle\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    if (const auto problem = writeWholeFile(path, text.toUtf8())) logFailure(*problem);
}

bool startedByLogin() { return gStartedByLogin.load(); }

void setStartedByLogin(bool v) { gStartedByLogin.store(v); }

bool isLoginLaunch(const QStringList& arguments) {
    // The first argument is the program itself.
    return arguments.mid(1).contains(QLatin1String(loginLaunchArgument));
}

QStringList withoutLoginArgument(const QStringList& arguments) {
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The program itself at index 0 stays whatever it is called; after it, every occurrence is
        // dropped.
        if (i > 0 && arguments.at(i) == QLatin1String(loginLaunchArgument)) continue;
        rest << arguments.at(i);
    }
    return rest;
}

void setExecutableForTesting(const QString& path) { gExecutableForTesting = path; }

void setProgram(const QString& path) { gProgram = path; }

// Reads the program's path back from the first Exec line of the main group; empty when there is no
// file or no such line.
QString entryProgram() {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&file);
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || !line.startsWith(QLatin1String("Exec="))) continue;
        // Undo the string escapes, then read the first word, quoted or not.
        const QString value = line.mid(5).trimmed().replace(QLatin1String("\\\\"), QLatin1String("\\"));
        QString word;
        if (value.startsWith(QLatin1Char('"'))) {
            for (qsizetype i = 1; i < value.size(); ++i) {
                const QChar c = value.at(i);
                // A backslash inside quotes stands for the character after it, so an escaped quote
                // does not end the word.
                if (c == QLatin1Char('\\') && i + 1 < value.size()) {
                    word += value.at(++i);
                    continue;
                }
                if (c == QLatin1Char('"')) break;
                word += c;
            }
        } else {
            // The first space ends an unquoted word; quotedArgument puts quotes around a path that
            // contains one.
            word = value.section(QLatin1Char(' '), 0, 0);
        }
        return word.replace(QLatin1String("%%"), QLatin1String("%"));
    }
    return {};
}

bool refresh() {
    // An entry that is off stays off: only an enabled one that names another path, as after the
    // program has moved, is written again.
    if (!isEnabled() || entryProgram() == executable()) return false;
    set(true);
    // Tells that a rewrite was tried, not that it succeeded, since set reports its failures only
    // to the log.
    return true;
}

}  // namespace LoginItem
