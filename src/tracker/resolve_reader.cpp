#include "tracker/resolve_reader.h"
#include "foundation/wall_clock.h"

#include <QDateTime>
#include <QProcess>
#include <QStringDecoder>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr double silenceLimit = 8.0;  // seconds without a sign of life before a relaunch
constexpr double freshLimit = 6.0;    // oldest reading handed out
constexpr int launchWaitMs = 5000;
constexpr int terminateWaitMs = 1000;
constexpr double firstBackoff = 15.0; // after a launch without an answer; doubles each time
constexpr double longestBackoff = 300.0;

const QChar unitSeparator(0x1F);
const QByteArray tag("TVL\x1f");

}  // namespace

ResolveReader::ResolveReader(std::function<double()> clock)
    : clock_(clock ? std::move(clock) : std::function<double()>(wallClockNow)),
      self_(std::make_shared<ResolveReader*>(this)) {}

ResolveReader::~ResolveReader() {
    *self_ = nullptr;
    stop();
}

QStringList ResolveReader::arguments() {
    return {QStringLiteral("-q"), QStringLiteral("-l"), QStringLiteral("lua"), QStringLiteral("-x"),
            luaScript()};
}

QString ResolveReader::luaScript() {
    // \31 is Lua's decimal escape for the unit separator; the raw string keeps it as typed.
    // Names are escaped so that a separator or a line end inside one cannot cut the line apart,
    // and a NUL, where Lua 5.1's print stops, cannot end it early. %c finds every control
    // character, NUL included (which a Lua 5.1 pattern cannot spell); those without an entry
    // in the table stay as they are.
    return QStringLiteral(R"LUA(local r = nil
local function field(s)
  return (tostring(s):gsub("[%c\\]", { ["\\"] = "\\\\", ["\31"] = "\\u", ["\n"] = "\\n", ["\r"] = "\\r", ["\0"] = "\\0" }))
end
while true do
  if not r then r = Resolve() end
  if r then
    local ok, line = pcall(function()
      local p = r:GetProjectManager():GetCurrentProject()
      local name = p and p:GetName() or ""
      local page = r:GetCurrentPage() or ""
      local rend = p and p:IsRenderingInProgress() or false
      return "TVL\31" .. field(name) .. "\31" .. field(page) .. "\31" .. tostring(rend)
    end)
    if ok and line then print(line) else print("TVL\31ERR"); r = nil end
  else
    print("TVL\31NORESOLVE")
  end
  io.stdout:flush()
  bmd.wait(1)
end)LUA");
}

std::optional<ResolveReader::Reading> ResolveReader::current(const QString& fuscript, double now) {
    QProcess* process = nullptr;
    double startedAt = 0;
    double backoff = 0;
    std::optional<Reading> reading;
    {
        std::lock_guard guard(lock_);
        process = process_;
        startedAt = startedAt_;
        reading = latest_;
        backoff = launchBackoff(failedLaunches_);
    }
    // waitForFinished(0) picks up an exit the event loop has not delivered yet.
    const bool running = process && process->state() != QProcess::NotRunning &&
                         !process->waitForFinished(0);
    // The tool is alive while it gives readings: an error line ("ERR") is none, so a tool
    // that only fails is started again like a silent one.
    const double lastSign = reading ? std::max(startedAt, reading->at) : startedAt;
    // A tool that keeps failing is launched again less and less often.
    const bool due = startedAt == 0 || now - startedAt >= backoff || now < startedAt;
    if ((!running || now - lastSign > silenceLimit) && due) restart(fuscript, now);
    if (reading && now - reading->at <= freshLimit) return reading;
    return std::nullopt;
}

double ResolveReader::launchBackoff(int failed) {
    if (failed <= 0) return 0;
    return std::min(longestBackoff, firstBackoff * double(1 << std::min(failed - 1, 10)));
}

void ResolveReader::restart(const QString& fuscript, double now) {
    stopTool();
    {
        std::lock_guard guard(lock_);
        if (startedAt_ > 0 && !answered_) ++failedLaunches_;
        answered_ = false;
        // A launch that fails counts as one too: the next try waits its turn.
        startedAt_ = now;
    }

    auto* process = new QProcess;
    process->setProgram(fuscript);
    process->setArguments(arguments());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // The tool dies with the thread that started it, so a crash or a hard exit of the
    // application never leaves it running.
    const pid_t parent = getpid();
    process->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
    });
    std::weak_ptr<ResolveReader*> weak = self_;
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, weak] {
        const QByteArray bytes = process->readAllStandardOutput();
        if (bytes.isEmpty()) return;
        if (auto self = weak.lock(); self && *self) (*self)->consume(bytes);
    });

    process->start(QIODevice::ReadOnly);
    if (!process->waitForStarted(launchWaitMs)) {
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(terminateWaitMs);
        }
        delete process;
        return;
    }
    std::lock_guard guard(lock_);
    process_ = process;
    buffer_.clear();
    discarding_ = false;
    startedAt_ = now;
}

void ResolveReader::stop() {
    stopTool();
    // The next launch is a first one again: a tool that failed for an earlier Resolve says
    // nothing about the next.
    std::lock_guard guard(lock_);
    startedAt_ = 0;
    answered_ = false;
    failedLaunches_ = 0;
}

void ResolveReader::stopTool() {
    QProcess* process = nullptr;
    {
        std::lock_guard guard(lock_);
        process = process_;
        process_ = nullptr;
        latest_.reset();
    }
    if (!process) return;
    QObject::disconnect(process, nullptr, nullptr, nullptr);
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(terminateWaitMs)) {
            process->kill();
            process->waitForFinished(terminateWaitMs);
        }
    }
    delete process;
}

std::optional<ResolveReader::Reading> ResolveReader::latest() const {
    std::lock_guard guard(lock_);
    return latest_;
}

qint64 ResolveReader::processId() const {
    std::lock_guard guard(lock_);
    return process_ ? process_->processId() : 0;
}

void ResolveReader::consume(const QByteArray& bytes) {
    std::lock_guard guard(lock_);
    buffer_.append(bytes);
    for (qsizetype lf = buffer_.indexOf('\n'); lf >= 0; lf = buffer_.indexOf('\n')) {
        QByteArray line = buffer_.left(lf);
        buffer_.remove(0, lf + 1);
        if (discarding_) {  // the tail of a line that was too long
            discarding_ = false;
            continue;
        }
        if (line.size() > maxLineBytes) {
            if (line.startsWith(tag)) markUnusable();
            continue;
        }
        parseLine(std::move(line));
    }
    if (buffer_.size() > maxLineBytes) {
        if (buffer_.startsWith(tag)) markUnusable();
        buffer_.clear();
        discarding_ = true;
    }
}

void ResolveReader::parseLine(QByteArray line) {
    // A tool that ends its lines with CR LF leaves a CR behind; it belongs to no field.
    if (line.endsWith('\r')) line.chop(1);
    // Lines without the tag are the tool's own messages.
    if (!line.startsWith(tag)) return;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(line);
    if (decoder.hasError()) {
        markUnusable();
        return;
    }
    const QStringList pieces = text.split(unitSeparator, Qt::KeepEmptyParts);
    const double now = clock_();
    if (pieces.size() == 2 && pieces[1] == QLatin1String("ERR")) return;  // the reading ages
    if (pieces.size() == 4) {
        latest_ = Reading{unescapeField(pieces[1]), unescapeField(pieces[2]),
                          pieces[3].trimmed() == QLatin1String("true"), false, now};
    } else if ((pieces.size() == 2 || pieces.size() == 3) && pieces[1] == QLatin1String("NORESOLVE")) {
        latest_ = Reading{QString(), QString(), false, true, now};
    } else {
        // A name cut apart by a separator or a line end, or a line of another kind: what
        // Resolve has open cannot be told from it.
        markUnusable();
        return;
    }
    answered_ = true;
    failedLaunches_ = 0;
}

void ResolveReader::markUnusable() {
    latest_ = Reading{QString(), QString(), false, false, clock_(), true};
}

QString ResolveReader::unescapeField(const QString& field) {
    if (!field.contains(QLatin1Char('\\'))) return field;
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= field.size()) {
            out += c;
            continue;
        }
        const QChar next = field.at(i + 1);
        if (next == QLatin1Char('\\')) out += QLatin1Char('\\');
        else if (next == QLatin1Char('u')) out += unitSeparator;
        else if (next == QLatin1Char('n')) out += QLatin1Char('\n');
        else if (next == QLatin1Char('r')) out += QLatin1Char('\r');
        else if (next == QLatin1Char('0')) out += QChar(0);
        else {
            out += c;  // not an escape of the loop: kept as it came
            continue;
        }
        ++i;
    }
    return out;
}

bool ResolveReader::isRunning() const {
    std::lock_guard guard(lock_);
    return process_ && process_->state() != QProcess::NotRunning;
}

qsizetype ResolveReader::bufferedBytes() const {
    std::lock_guard guard(lock_);
    return buffer_.size();
}
