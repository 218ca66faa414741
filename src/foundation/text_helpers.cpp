#include "foundation/text_helpers.h"

#include <QTextBoundaryFinder>

#include "foundation/numbers.h"

#include <vector>

namespace {

bool isControlOrFormat(char32_t ucs4) {
    const QChar::Category category = QChar::category(ucs4);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

// Each control or format scalar becomes one space (line feeds kept on request).
QString spacedControls(const QString& text, bool keepNewlines) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t ucs4 = text.at(i).unicode();
        if (QChar::isHighSurrogate(ucs4) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ucs4 = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (isControlOrFormat(ucs4) && !(keepNewlines && ucs4 == U'\n')) {
            out.append(QLatin1Char(' '));
        } else {
            out.append(QStringView(QChar::fromUcs4(ucs4)));
        }
    }
    return out;
}

// White space and line breaks at both ends (Unicode white space, supplementary
// planes have none).
QString trimmedSpace(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).isSpace()) ++begin;
    while (end > begin && text.at(end - 1).isSpace()) --end;
    return text.mid(begin, end - begin);
}

// Positions of the grapheme boundaries after each user-perceived character.
std::vector<qsizetype> graphemeEnds(const QString& text) {
    std::vector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toStart();
    qsizetype pos = 0;
    while ((pos = finder.toNextBoundary()) != -1) ends.push_back(pos);
    return ends;
}

}  // namespace

QString cleanInput(const QString& text, int max, bool keepNewlines) {
    QString result = trimmedSpace(spacedControls(text, keepNewlines));
    if (max <= 0) return QString();
    const std::vector<qsizetype> ends = graphemeEnds(result);
    if (ends.size() > static_cast<size_t>(max)) {
        result = trimmedSpace(result.left(ends[static_cast<size_t>(max) - 1]));
    }
    return result;
}

QString csvField(const QString& text) {
    QString field = text;
    if (!field.isEmpty()) {
        const char16_t first = field.at(0).unicode();
        const bool risky = first == u'=' || first == u'+' || first == u'-' || first == u'@' ||
                           first == u'\t' || first == u'\r';
        if (risky) {
            QString asNumber = field;
            asNumber.replace(QLatin1Char(','), QLatin1Char('.'));
            // Signed numbers stay as they are; a formula or other text is defused.
            if (!isNumberText(asNumber)) field.prepend(QLatin1Char('\''));
        }
    }
    if (field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"')) ||
        field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))) {
        field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

QString safeFileName(const QString& name) {
    QString text = name;
    for (QChar& c : text) {
        switch (c.unicode()) {
            case u'/':
            case u'\\':
            case u':':
            case u'*':
            case u'?':
            case u'"':
            case u'<':
            case u'>':
            case u'|': c = QLatin1Char('-'); break;
            default: break;
        }
    }
    text = spacedControls(text, false);
    // Trim, then drop leading dots; repeated, so that " . .env" cannot come out as a
    // hidden ".env".
    for (;;) {
        text = trimmedSpace(text);
        if (!text.startsWith(QLatin1Char('.'))) break;
        while (text.startsWith(QLatin1Char('.'))) text.remove(0, 1);
    }
    if (text.toUtf8().size() > 120) {
        // Whole characters from the front while they fit; one pass, however long the name.
        qsizetype keep = 0;
        qsizetype bytes = 0;
        for (const qsizetype end : graphemeEnds(text)) {
            bytes += QStringView(text).mid(keep, end - keep).toUtf8().size();
            if (bytes > 120) break;
            keep = end;
        }
        text = text.left(keep);
    }
    text = trimmedSpace(text);
    if (text.isEmpty()) return QStringLiteral("project");
    return text;
}

QString tidyNote(const QString& text, bool* cut) {
    if (cut) *cut = false;
    QString out;
    out.reserve(text.size());
    std::vector<qsizetype> ends;  // in `out`, after each kept character
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    qsizetype to = 0;
    while ((to = finder.toNextBoundary()) != -1) {
        const QStringView cluster = QStringView(text).mid(from, to - from);
        from = to;
        // A joiner inside an emoji sequence or after a letter belongs to its character and
        // stays; a control or format character standing alone becomes a space.
        const char32_t first = cluster.at(0).isHighSurrogate() && cluster.size() > 1
                                   ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1))
                                   : char32_t(cluster.at(0).unicode());
        if (cluster == u"\r\n" || first == U'\n') {
            out.append(QLatin1Char('\n'));
        } else if (first == U'\t') {
            out.append(QLatin1Char('\t'));
        } else if (isControlOrFormat(first) && cluster.size() == QChar::requiresSurrogates(first) + 1) {
            out.append(QLatin1Char(' '));
        } else {
            out.append(cluster);
        }
        ends.push_back(out.size());
    }
    // Trimmed, cut to whole characters, trimmed again.
    qsizetype begin = 0;
    while (begin < out.size() && out.at(begin).isSpace()) ++begin;
    std::size_t skipped = 0;
    while (skipped < ends.size() && ends[skipped] <= begin) ++skipped;
    QString result = trimmedSpace(out.mid(begin));
    if (ends.size() - skipped > static_cast<std::size_t>(noteMaxLength)) {
        // Whole characters only: the end of the 2,000th character after the leading spaces.
        const qsizetype end = ends[skipped + static_cast<std::size_t>(noteMaxLength) - 1] - begin;
        const QString kept = trimmedSpace(result.left(end));
        if (cut && kept.size() < result.size()) *cut = true;
        result = kept;
    }
    return result;
}
