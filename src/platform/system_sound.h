#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Plays a named system sound ("Glass"); never waits for it to finish.
class SystemSound {
  public:
    virtual ~SystemSound() = default;
    virtual void play(const QString& name) = 0;
};

// Plays through canberra-gtk-play from the desktop's sound theme when it is installed,
// started with fixed arguments and left to run on its own; else calls `beep` (the
// application passes QApplication::beep; none: silence).
class LinuxSystemSound : public SystemSound {
  public:
    LinuxSystemSound();
    // A given player (empty: none) and fallback.
    LinuxSystemSound(QString player, std::function<void()> beep);
    explicit LinuxSystemSound(std::function<void()> beep);

    void play(const QString& name) override;

    // The sound-theme name played for `name`: a known name's match, else the name itself when
    // it is a valid sound-theme name (lower-case letters, digits, '-' and '.'), else the bell.
    static QString themeSoundFor(const QString& name);
    // The player's arguments for a sound-theme name.
    static QStringList playerArguments(const QString& themeSound);
    QString player() const { return player_; }

  private:
    QString player_;
    std::function<void()> beep_;
};

// Records the sounds asked for.
class FakeSystemSound : public SystemSound {
  public:
    std::vector<QString> played;
    void play(const QString& name) override { played.push_back(name); }
};
