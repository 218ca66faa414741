/*
 * Maps an application sound name to a sound-theme name and hands it to a detached
 * canberra-gtk-play process, or to the beep callback when that cannot be started. The constructors
 * without a player argument look the program up once, so a player installed later goes unnoticed
 * by an existing object.
 */
#include "platform/system_sound.h"

#include <QProcess>
#include <QStandardPaths>

#include <utility>

LinuxSystemSound::LinuxSystemSound() : LinuxSystemSound(std::function<void()>()) {}

LinuxSystemSound::LinuxSystemSound(std::function<void()> beep)
    : LinuxSystemSound(QStandardPaths::findExecutable(QStringLiteral("canberra-gtk-play")), std::move(beep)) {}

LinuxSystemSound::LinuxSystemSound(QString player, std::function<void()> beep)
    : player_(std::move(player)), beep_(std::move(beep)) {}

QString LinuxSystemSound::themeSoundFor(const QString& name) {
    // The application's own names for its sounds, and what the freedesktop sound theme calls
    // the nearest sound.
    static const std::pair<const char*, const char*> known[] = {
        {"Glass", "message-new-instant"}, {"Ping", "message"},         {"Pop", "message"},
        {"Basso", "dialog-error"},        {"Funk", "dialog-warning"},  {"Hero", "complete"},
        {"Submarine", "message"},         {"Tink", "button-pressed"}, {"Purr", "message"},
    };
    for (const auto& [ours, theme] : known) {
        if (name == QLatin1String(ours)) return QString::fromLatin1(theme);
    }
    // The table match is case-sensitive, so "glass" gets here and passes unchanged, while "My
    // Sound" fails on its capitals and space and becomes "bell".
    bool valid = !name.isEmpty() && name.size() <= 64 && name.front() != QLatin1Char('-');
    for (const QChar c : name) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                        c == QLatin1Char('.');
        if (!ok) valid = false;
    }
    return valid ? name : QStringLiteral("bell");
}

QStringList LinuxSystemSound::playerArguments(const QString& themeSound) {
    return {QStringLiteral("--id=") + themeSound, QStringLiteral("--description=Tarnvelle")};
}

void LinuxSystemSound::play(const QString& name) {
    // Only a failed start leads to the beep. A player that starts and then cannot play the sound
    // is not noticed, since nothing waits for its result.
    if (!player_.isEmpty() && QProcess::startDetached(player_, playerArguments(themeSoundFor(name)))) return;
    if (beep_) beep_();
}
