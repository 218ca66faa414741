/*
 * Offers at start to move the program into an Applications folder, or to switch to a copy already
 * there. settleIn first rules out the cases where nothing should be asked, then shows one of two
 * questions and acts on the answer: copy, trash the old one, relaunch. The Environment passed
 * through every step carries the paths and optional hooks; a hook that is set replaces the real
 * file, dialog or process call. A refusal can be remembered in the settings under skipKey, which
 * silences both questions.
 */
#include "app/applications_move.h"

#include "foundation/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace InstallSpot {

namespace {

const QString installedCopyTitle = QStringLiteral("Tarnvelle is already in your Applications folder.");
const QString moveTitle = QStringLiteral("Move Tarnvelle to your Applications folder?");
const QString translocated = QStringLiteral("/AppTranslocation/");

// Gives "/a" for "/a/b/", since cleaning drops the trailing slash first. A path directly under the
// root, or one without a slash, gives "/".
QString parentFolder(const QString& path) {
    QString clean = QDir::cleanPath(path);
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0) return QStringLiteral("/");
    return clean.left(slash);
}

bool existsIn(const Environment& env, const QString& path) {
    return env.exists ? env.exists(path) : QFileInfo::exists(path);
}

bool writableFolder(const Environment& env, const QString& folder) {
    return env.writable ? env.writable(folder) : QFileInfo(folder).isWritable();
}

AlertAnswer ask(const Environment& env, const AlertSpec& spec) {
    return env.alert ? env.alert(spec) : runAlert(spec);
}

// Copies a file or a folder tree.
std::optional<QString> copyTree(const QString& from, const QString& to) {
    const QFileInfo source(from);
    if (!source.exists()) return QStringLiteral("The application could not be found.");
    if (source.isDir()) {
        if (!QDir().mkpath(to)) return QStringLiteral("The folder “%1” could not be created.").arg(to);
        const QDir dir(from);
        // Hidden and system entries are asked for because the default listing leaves them out;
        // without NoDotAndDotDot the recursion would enter the folder itself and its parent.
        for (const QFileInfo& entry :
             dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (auto error = copyTree(entry.filePath(), to + QLatin1Char('/') + entry.fileName()))
                return error;
        }
        return std::nullopt;
    }
    // QFile::copy refuses to overwrite; settleIn gets here only after finding nothing at the
    // installed path.
    QFile file(from);
    if (!file.copy(to)) return file.errorString();
    return std::nullopt;
}

}  // namespace

Environment systemEnvironment() {
    Environment env;
    env.bundlePath = QCoreApplication::applicationFilePath();
    env.homePath = QDir::homePath();
    return env;
}

bool settleIn() { return settleIn(systemEnvironment()); }

bool isDevBuild(const Environment& env) {
    return existsIn(env, parentFolder(env.bundlePath) + QStringLiteral("/build.sh"));
}

// Compares the path with links resolved, so a program started through a link is judged by where it
// really lies. The canonical path is empty when the file does not exist, and then the path is used
// as given. The closing slash in the prefixes keeps a folder such as "/Applications2" from
// matching.
bool alreadyHome(const Environment& env) {
    QString path = env.resolve ? env.resolve(env.bundlePath) : QFileInfo(env.bundlePath).canonicalFilePath();
    if (path.isEmpty()) path = env.bundlePath;
    return path.startsWith(QStringLiteral("/Applications/")) ||
           (!env.homePath.isEmpty() && path.startsWith(env.homePath + QStringLiteral("/Applications/")));
}

// The order matters: a translocated path is recognised by its text before writability is tested,
// as the test for the disk image is merely that the folder cannot be written to.
QString whereFrom(const Environment& env) {
    const QString folder = parentFolder(env.bundlePath);
    if (folder.contains(translocated)) return QStringLiteral("a temporary copy macOS made");
    if (!writableFolder(env, folder)) return QStringLiteral("the disk image");
    return QStringLiteral("the ") + QFileInfo(folder).fileName() + QStringLiteral(" folder");
}

// Inside single quotes the shell treats everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
QString shellQuoted(const QString& path) {
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString relaunchCommand(const QString& path) {
    // The pause gives this process time to quit before the other copy starts; exec then replaces
    // the shell instead of leaving it waiting.
    return QStringLiteral("sleep 0.6; exec ") + shellQuoted(path);
}

void relaunch(const Environment& env, const QString& path) {
    if (env.startRelaunch) {
        env.startRelaunch(path);
    } else {
        QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), relaunchCommand(path)});
    }
    if (env.terminate) env.terminate();
    else QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// Returns true only once a relaunch has been started and this process is due to quit; false means
// carry on from here.
bool settleIn(const Environment& env) {
    if (isDevBuild(env) || alreadyHome(env)) return false;
    Settings& settings = Settings::shared();
    if (settings.boolValue(skipKey)) return false;
    // Nowhere to install to: nothing to offer.
    if (env.installedPath.isEmpty()) return false;

    if (existsIn(env, env.installedPath)) {
        AlertSpec spec;
        spec.title = installedCopyTitle;
        spec.message = QStringLiteral("You are running a second copy from ") + whereFrom(env) +
                       QStringLiteral(". ") +
                       QStringLiteral("It is better to use the one in Applications, so there is only ever one.");
        spec.buttons = {QStringLiteral("Open that one"), QStringLiteral("Carry on here")};
        const AlertAnswer answer = ask(env, spec);
        if (answer.button == 0) {
            relaunch(env, env.installedPath);
            return true;
        }
        // Any answer but the first button counts as a choice to stay, and is remembered without a
        // checkbox.
        settings.setValue(skipKey, true);
        return false;
    }

    AlertSpec spec;
    spec.title = moveTitle;
    spec.message = QStringLiteral("It is running from ") + whereFrom(env) +
                   QStringLiteral(". Apps belong in Applications, where ") +
                   QStringLiteral("Launchpad and Spotlight can find it and tidying up cannot delete it by "
                                  "accident.\n\n") +
                   QStringLiteral("Everything you track is kept separately, so nothing is lost either way.");
    spec.buttons = {QStringLiteral("Move to Applications"), QStringLiteral("Not now")};
    spec.suppressionTitle = QStringLiteral("Stop asking");
    const AlertAnswer answer = ask(env, spec);
    // Saved before the answer is looked at, so the tick counts with either button. "Not now"
    // without it leaves the question for the next start.
    if (answer.suppressed) settings.setValue(skipKey, true);
    if (answer.button != 0) return false;

    // The copy comes before the trashing, so the running program stays in place if copying fails.
    const std::optional<QString> error =
        env.copy ? env.copy(env.bundlePath, env.installedPath) : copyTree(env.bundlePath, env.installedPath);
    if (error) {
        AlertSpec warning;
        warning.style = AlertSpec::Style::warning;
        warning.title = QStringLiteral("Tarnvelle could not move itself.");
        warning.message = *error + QStringLiteral("\n\n") +
                          QStringLiteral("Drag it into your Applications folder in the Finder instead.");
        warning.buttons = {QStringLiteral("OK")};
        ask(env, warning);
        return false;
    }
    const QString folder = parentFolder(env.bundlePath);
    // A translocated copy or one in a read-only folder is left where it is. The outcome of the
    // trashing is not checked: the new copy is in place and gets started either way.
    if (!folder.contains(translocated) && writableFolder(env, folder)) {
        if (env.trash) env.trash(env.bundlePath);
        else QFile::moveToTrash(env.bundlePath);
    }
    relaunch(env, env.installedPath);
    return true;
}

}  // namespace InstallSpot
