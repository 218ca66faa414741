#pragma once

// Names of clients, projects and revisions: how a typed name is tidied, when two names count
// as the same, and how a name from outside is shown.

#include <QString>
#include <QStringList>

#include <set>

namespace Names {

// The longest name, in user-perceived characters (grapheme clusters).
constexpr int maxLength = 200;

// A name typed in the app, ready to store: control characters removed (line breaks and tabs
// become spaces), bidi embeddings, overrides and isolates removed, invisible characters and
// white space trimmed at both ends, cut to maxLength whole characters. A name with nothing
// visible in it becomes empty.
QString tidy(const QString& typed);

// What two names are compared by: NFKC with case folding (invisible characters dropped), so
// "Café" in either Unicode form, "acme" and "ACME" have one key.
QString key(const QString& name);

// A text from outside (a Resolve project name) as it is drawn: each C0 and C1 control
// character becomes U+FFFD, line feeds kept on request.
QString shown(const QString& text, bool keepLineFeeds = false);

// Why a typed name can't be a new project.
enum class Problem { none, taken, ignored };

// The names a new project can't take, compared by key: the existing projects and those
// removed from tracking.
struct InUse {
    std::set<QString> taken;
    std::set<QString> ignored;

    void addTaken(const QStringList& names);
    void addIgnored(const QStringList& names);
    // For a tidied name; an empty name has no problem (it can't be saved anyway).
    Problem problem(const QString& name) const;
};

// The reason shown for a problem; empty for none.
QString problemText(Problem problem);

}  // namespace Names
