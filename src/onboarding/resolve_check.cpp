/*
 * Judges from a located Resolve and the tracker's status how far Resolve is ready. The status is
 * the stronger evidence: when reachable() accepts it, check() settles edition and scripting
 * together. Otherwise check() searches the texts from candidateTexts() for the edition, and
 * refused() decides whether scripting is known to be denied. Gathering those texts reads desktop
 * files from disk, on the caller's thread.
 */
#include "onboarding/resolve_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ResolveReadiness {

namespace {

// The process has no display name of its own on this desktop; every Resolve found is
// "DaVinci Resolve".
const QString resolveName = QStringLiteral("DaVinci Resolve");

void addDesktopEntryTexts(const QString& installRoot, QStringList& out) {
    if (installRoot.isEmpty()) return;
    const QDir share(installRoot + QStringLiteral("/share"));
    const QStringList files = share.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    // A handful of small files at most; read only the keys that name the application.
    for (const QString& name : files) {
        QFile file(share.filePath(name));
        // A file that is over 64 KiB or can't be opened is passed over, and the remaining files
        // still count.
        if (file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        bool inEntry = false;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                // Other groups, such as desktop actions, can carry a Name= of their own, so each
                // new header turns collecting on or off.
                inEntry = line == QLatin1String("[Desktop Entry]");
                continue;
            }
            if (!inEntry) continue;
            for (const char* key : {"Name=", "GenericName=", "Comment="}) {
                // The key must match up to its "=", so a translated "Name[de]=" line is left out.
                if (line.startsWith(QLatin1String(key))) out << line.mid(int(qstrlen(key)));
            }
        }
    }
}

}  // namespace

QStringList candidateTexts(const ResolveInstance& resolve) {
    QStringList out{resolveName, resolve.installRoot, resolve.executable};
    addDesktopEntryTexts(resolve.installRoot, out);
    return out;
}

bool reachable(const TrackerStatus& status) {
    switch (status.state) {
        case TrackState::idle:
        case TrackState::active:
        case TrackState::export_:
        case TrackState::paused:
        case TrackState::completed:
        case TrackState::ignored:
            return true;
        case TrackState::off:
            // Off alone doesn't show that Resolve answered; it counts only together with the
            // noProject message.
            return status.message == TrackerMessages::noProject;
        default:
            return false;
    }
}

bool refused(const TrackerStatus& status) {
    // Recognised by the start of its wording, so the tracker's message and this prefix must change
    // together.
    return status.state == TrackState::error &&
           status.message.startsWith(QStringLiteral("Can't reach Resolve"));
}

ResolveCheck check(const std::optional<ResolveInstance>& resolve, const TrackerStatus& status) {
    ResolveCheck out;
    if (!resolve) return out;
    out.running = true;
    const QStringList texts = candidateTexts(*resolve);
    if (reachable(status)) {
        // The free edition refuses other applications, so an answer also proves Studio and no text
        // has to be searched.
        out.studio = true;
        out.scripting = true;
        return out;
    }
    for (const QString& text : texts) {
        if (text.contains(QStringLiteral("Studio"), Qt::CaseInsensitive)) {
            out.studio = true;
            break;
        }
    }
    // Any other status leaves scripting undetermined, even if the texts have already shown Studio.
    if (refused(status)) out.scripting = false;
    return out;
}

}  // namespace ResolveReadiness
