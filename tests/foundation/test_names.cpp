/*
 * Pins down how names are tidied, compared, refused when already in use and prepared for display.
 * Tidying settles the form of a typed name, while the key decides whether two spellings count as
 * the same name, and InUse judges clashes by that key. Difficult inputs and twin spellings come
 * from the HostileNames tables, whose labels identify a failing case.
 */
#include "foundation/names.h"

#include "hostile_names.h"

#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace {

// Counts characters as a reader sees them, not QChar units: the finder starts at 0 and each step
// to a boundary passes one grapheme, so e followed by a combining accent counts once.
int graphemes(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() != -1) ++n;
    return n;
}

}  // namespace

TEST(Names, HostileNamesAreTidied) {
    for (const HostileNames::Case& c : HostileNames::cases()) {
        const QString tidied = Names::tidy(c.typed);
        EXPECT_EQ(tidied, c.tidied) << c.label;
        EXPECT_LE(graphemes(tidied), Names::maxLength) << c.label;
        // Tidying is done once for all: a stored name tidies to itself.
        EXPECT_EQ(Names::tidy(tidied), tidied) << c.label;
    }
    // The limit never leaves half a character: the last family is whole, not a dangling joiner.
    const QString cut = Names::tidy(HostileNames::repeated(HostileNames::family(), 201));
    // The input is one family longer than the limit of 200, so exactly one whole cluster has to
    // go.
    EXPECT_TRUE(cut.endsWith(HostileNames::family()));
    EXPECT_EQ(graphemes(cut), 200);
}

TEST(Names, TwinsShareAKeyAndOthersDoNot) {
    for (const HostileNames::Twin& t : HostileNames::twins())
        EXPECT_EQ(Names::key(t.existing), Names::key(t.typed)) << t.label;
    EXPECT_NE(Names::key(QStringLiteral("Acme")), Names::key(QStringLiteral("Acme Films")));
    // Accents are part of the key, although letter case is not.
    EXPECT_NE(Names::key(QStringLiteral("Caf\u00E9")), Names::key(QStringLiteral("Cafe")));
    // A long name keys without loss.
    const QString longName = QString(5000, QChar(0x00C5));
    EXPECT_EQ(Names::key(longName), QString(5000, QChar(0x00E5)));
}

TEST(Names, InUseRefusesTakenAndIgnoredNamesByKey) {
    Names::InUse inUse;
    inUse.addTaken({QStringLiteral("Spot"), QStringLiteral("Caf\u00E9")});
    inUse.addIgnored({QStringLiteral("Old Reel")});
    // The accented name was added with a single U+00E9, so the spelling with a combining accent
    // matches only if the key unifies both forms. An empty name clashes with nothing and gives
    // none.
    const std::pair<QString, Names::Problem> cases[] = {
        {QStringLiteral("spot"), Names::Problem::taken},
        {QStringLiteral("SPOT"), Names::Problem::taken},
        {QStringLiteral("Cafe\u0301"), Names::Problem::taken},
        {QStringLiteral("old reel"), Names::Problem::ignored},
        {QStringLiteral("Spot 2"), Names::Problem::none},
        {QString(), Names::Problem::none},
    };
    for (const auto& [name, problem] : cases) EXPECT_EQ(inUse.problem(name), problem) << name.toStdString();
    EXPECT_FALSE(Names::problemText(Names::Problem::taken).isEmpty());
    EXPECT_TRUE(Names::problemText(Names::Problem::none).isEmpty());
}

TEST(Names, ShownReplacesControlCharacters) {
    // The length of 9 is needed because the text holds a null character, where fromUtf16 would
    // otherwise stop after the a.
    EXPECT_EQ(Names::shown(QString::fromUtf16(u"a\0b\tc\u0085d\ne", 9)), QStringLiteral("a\uFFFDb\uFFFDc\uFFFDd\uFFFDe"));
    // Passing true lets line feeds through, which the call above replaces.
    EXPECT_EQ(Names::shown(QStringLiteral("a\nb"), true), QStringLiteral("a\nb"));
    // Everything else is drawn as it comes.
    EXPECT_EQ(Names::shown(QStringLiteral("\u202Egnp.exe Caf\u00E9")), QStringLiteral("\u202Egnp.exe Caf\u00E9"));
}
