#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QProcess;

// Keeps one instance of Resolve's scripting tool running with a small Lua loop that
// prints one tagged line a second, cuts its output into lines and keeps the latest
// answer. Every call of current() and stop() must come from the one thread that owns
// the reader (the tracker's thread); the child process is created and used there.
class ResolveReader {
public:
    struct Reading {
        QString project;        // empty when no project is open
        QString page;           // as Resolve names it ("color", "deliver"); may be empty
        bool rendering = false;
        bool noResolve = false; // Resolve refuses the scripting connection
        double at = 0;          // when the line was parsed
        // The tool's last answer could not be used (not text, cut apart, too long): what
        // Resolve has open is unknown.
        bool unusable = false;

        bool operator==(const Reading&) const = default;
    };

    // The clock gives "now" for parsed lines; the default is the wall clock.
    explicit ResolveReader(std::function<double()> clock = {});
    ~ResolveReader();
    ResolveReader(const ResolveReader&) = delete;
    ResolveReader& operator=(const ResolveReader&) = delete;

    // Keeps the tool at `fuscript` running (launching it when it is not running or has
    // been silent for more than 8 s) and returns the latest reading while it is at most
    // 6 s old.
    std::optional<Reading> current(const QString& fuscript, double now);

    // Stops the tool (terminate, then kill, and reap it) and forgets the latest reading; the
    // next call of current() launches at once, as the first launch does.
    void stop();

    // The last parsed answer, whatever its age.
    std::optional<Reading> latest() const;
    // Process id of the running tool, or 0.
    qint64 processId() const;
    // True while the launched tool has not exited.
    bool isRunning() const;
    // Output waiting for its line feed.
    qsizetype bufferedBytes() const;

    // The tool's arguments and the Lua loop it runs.
    static QStringList arguments();
    static QString luaScript();
    // A field of an answer line as the loop escapes it ("\\" backslash, "\u" the field
    // separator, "\n" and "\r" line ends, "\0" a NUL), back to its text.
    static QString unescapeField(const QString& field);

    // Longest stretch of output kept while waiting for a line feed; a longer line is dropped.
    static constexpr qsizetype maxLineBytes = 64 * 1024;

    // Takes a chunk of the tool's output (public for the parser's tests).
    void consume(const QByteArray& bytes);

private:
    void restart(const QString& fuscript, double now);
    // Stops the tool and forgets the latest reading; the launches that failed still count.
    void stopTool();
    void parseLine(QByteArray line);
    void markUnusable();
    // Seconds to wait before the next launch after `failed` launches without an answer.
    static double launchBackoff(int failed);

    std::function<double()> clock_;

    mutable std::mutex lock_;
    // Guarded by lock_:
    QProcess* process_ = nullptr;
    QByteArray buffer_;
    bool discarding_ = false;  // inside an overlong line: drop bytes up to the next line feed
    std::optional<Reading> latest_;
    double startedAt_ = 0;
    bool answered_ = false;       // the current launch has given an answer
    int failedLaunches_ = 0;      // launches in a row that gave no answer

    // Outlives every callback of a process this reader has started; cleared on destruction.
    std::shared_ptr<ResolveReader*> self_;
};
