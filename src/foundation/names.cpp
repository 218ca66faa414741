/*
 * Tidies typed names, derives the key by which two names count as equal, and checks a name against
 * sets of such keys. tidy classes whole code points rather than UTF-16 units, so a surrogate pair
 * is judged as one character, and then counts grapheme clusters for the length cut. InUse stores
 * keys instead of names, so whatever is put into its sets directly must have gone through key() as
 * well. shown stands apart: it replaces control characters where tidy drops them.
 */
#include "foundation/names.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <vector>

namespace {

// Covers embeddings, overrides, isolates and their closing characters. The single marks U+200E and
// U+200F lie outside both ranges, so tidy keeps them inside a name and trims them only at its
// ends.
bool isBidiControl(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// Drawn as nothing: white space, format characters and the other default-ignorable ones
// (Hangul fillers, variation selectors, tags, …).
bool isInvisible(char32_t c) {
    return QChar::isSpace(c) || QChar::category(c) == QChar::Other_Format ||
           u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// Trimmed off the ends. Variation selectors and tag characters finish the character before
// them (an emoji's presentation, a subdivision flag): they stay.
bool isTrimmable(char32_t c) {
    const bool selector = (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
    const bool tag = c >= 0xE0000 && c <= 0xE007F;
    return isInvisible(c) && !selector && !tag;
}

std::vector<char32_t> scalars(const QString& text) {
    std::vector<char32_t> out;
    out.reserve(static_cast<size_t>(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else if (!c.isSurrogate()) {
            out.push_back(c.unicode());
        }  // a lone surrogate is no character at all
    }
    return out;
}

// The bounds checks let a list of nothing but trimmable characters end as an empty string.
QString trimmedEnds(const std::vector<char32_t>& cs) {
    size_t begin = 0;
    size_t end = cs.size();
    while (begin < end && isTrimmable(cs[begin])) ++begin;
    while (end > begin && isTrimmable(cs[end - 1])) --end;
    return QString::fromUcs4(cs.data() + begin, static_cast<qsizetype>(end - begin));
}

}  // namespace

namespace Names {

QString tidy(const QString& typed) {
    std::vector<char32_t> cs;
    bool visible = false;
    for (const char32_t c : scalars(typed)) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            // A line break or tab inside a one-line name parts two words; NUL and the other
            // controls go.
            if (QChar::isSpace(c)) cs.push_back(U' ');
            continue;
        }
        if (isBidiControl(c)) continue;
        visible = visible || !isInvisible(c);
        cs.push_back(c);
    }
    // Needed besides the trimming: variation selectors and tags are invisible but not trimmable,
    // so a name made only of them would otherwise survive.
    if (!visible) return QString();
    QString name = trimmedEnds(cs);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    qsizetype pos = 0;
    while ((pos = finder.toNextBoundary()) != -1) {
        // pos is now the end of the last cluster allowed, so the cut never splits one. The second
        // trim removes white space the cut may have left at the end; a name of exactly maxLength
        // clusters has pos at its size and stays whole.
        if (++count == maxLength) {
            if (pos < name.size()) name = trimmedEnds(scalars(name.left(pos)));
            break;
        }
    }
    return name;
}

QString key(const QString& name) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* fold = unorm2_getNFKCCasefoldInstance(&status);
    // Qt's own normalisation and folding stand in when ICU fails; unlike the ICU form, they do not
    // drop invisible characters.
    if (U_FAILURE(status)) return name.normalized(QString::NormalizationForm_KC).toCaseFolded();
    const auto* source = reinterpret_cast<const UChar*>(name.utf16());
    const auto length = static_cast<int32_t>(name.size());
    // NFKC with case folding rarely grows a text by much; one retry with the size ICU asks for.
    QString out(static_cast<qsizetype>(length) * 2 + 8, Qt::Uninitialized);
    int32_t written = unorm2_normalize(fold, source, length, reinterpret_cast<UChar*>(out.data()),
                                       static_cast<int32_t>(out.size()), &status);
    // On overflow ICU returns the length it needs. The status has to be reset before the retry,
    // because ICU functions do nothing when handed a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.resize(written);
        written = unorm2_normalize(fold, source, length, reinterpret_cast<UChar*>(out.data()),
                                   static_cast<int32_t>(out.size()), &status);
    }
    if (U_FAILURE(status)) return name.normalized(QString::NormalizationForm_KC).toCaseFolded();
    // Cuts off the unused, uninitialised tail, which would otherwise make equal names compare as
    // different.
    out.resize(written);
    return out;
}

QString shown(const QString& text, bool keepLineFeeds) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (keepLineFeeds && u == u'\n') continue;
        // Each replaced character and U+FFFD take one UTF-16 unit, so the text is changed in place
        // and keeps its length.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0)) c = QChar(0xFFFD);
    }
    return out;
}

void InUse::addTaken(const QStringList& names) {
    for (const QString& n : names) taken.insert(key(n));
}

void InUse::addIgnored(const QStringList& names) {
    for (const QString& n : names) ignored.insert(key(n));
}

Problem InUse::problem(const QString& name) const {
    if (name.isEmpty()) return Problem::none;
    const QString k = key(name);
    // Asked first, so a name found in both sets is reported as taken.
    if (taken.count(k)) return Problem::taken;
    if (ignored.count(k)) return Problem::ignored;
    return Problem::none;
}

QString problemText(Problem problem) {
    switch (problem) {
        case Problem::taken:
            return QStringLiteral("You already have a project called that. Open it instead, or pick another name.");
        case Problem::ignored:
            return QStringLiteral("A project called that was removed from tracking. Pick another name.");
        case Problem::none: break;
    }
    return QString();
}

}  // namespace Names
