/*
 * Checks that texts written with Mac words and key glyphs are turned into the wording of a Linux
 * desktop, while other text passes through unchanged. The expected shortcuts come from
 * QKeySequence itself, so they follow the platform's own spelling. A last loop goes through the
 * replacement table and makes sure that no result brings a Mac word back.
 */
#include "foundation/desktop_words.h"

#include <QKeySequence>

#include <gtest/gtest.h>

TEST(DesktopWords, MacWordsAndKeyGlyphsBecomeTheDesktopsOwnTheRestStays) {
    const QString ctrlN = QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText);
    const QString metaCtrlS =
        QKeySequence(Qt::META | Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText);
    // Pins the platform's spelling first; otherwise both sides of the later comparisons could
    // agree on Mac glyphs.
    EXPECT_EQ(ctrlN, QStringLiteral("Ctrl+N"));
    // Glyphs change only together with the key after them, so the lone ⌘ in "Macro numbers ⌘"
    // stays. That row also shows that "Mac" must be a whole word and that case matters for
    // "Numbers".
    const std::pair<const char*, QString> cases[] = {
        {"Press + New project, or ⌘N", QStringLiteral("Press + New project, or ") + ctrlN},
        {"Icons only (⌃⌘S)", QStringLiteral("Icons only (") + metaCtrlS + QLatin1Char(')')},
        {"Back at the Mac it asks: drop the gap, keep it, or call it admin",
         QStringLiteral("Back at the computer it asks: drop the gap, keep it, or call it admin")},
        {"Your menu bar timer", QStringLiteral("Your tray timer")},
        {"The running time is always in the menu bar",
         QStringLiteral("The running time is always in the tray")},
        {"Every session as plain data for Excel or Numbers.",
         QStringLiteral("Every session as plain data for LibreOffice or Excel.")},
        {"opens straight away in Excel and Numbers.",
         QStringLiteral("opens straight away in LibreOffice and Excel.")},
        {"Hide Tarnvelle", QStringLiteral("Minimize Tarnvelle")},
        {"Menu Bar Only", QStringLiteral("Tray Only")},
        {"Menu bar only", QStringLiteral("Tray only")},
        // Texts without Mac words, and words that only look like them, are left alone.
        {"Hide the calendar", QStringLiteral("Hide the calendar")},
        {"Macro numbers ⌘", QStringLiteral("Macro numbers ⌘")},
        {"", QString()},
    };
    for (const auto& [mac, here] : cases) EXPECT_EQ(DesktopWords::adapt(QString::fromUtf8(mac)), here) << mac;
    EXPECT_FALSE(metaCtrlS.contains(QChar(0x2318)));
    // The glyphs stand in Mac order, Shift first, yet the result has to follow QKeySequence's
    // order, so replacing them one by one from left to right would not do.
    EXPECT_EQ(DesktopWords::keys(QStringLiteral("⇧⌥⌘Z")),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_Z).toString(QKeySequence::NativeText));

    // Every replacement's Linux words are free of the Mac words they replace.
    for (const DesktopWords::Replacement& r : DesktopWords::replacements()) {
        EXPECT_FALSE(r.here.contains(QStringLiteral("Mac"))) << r.here.toStdString();
        EXPECT_FALSE(r.here.contains(QStringLiteral("Numbers"))) << r.here.toStdString();
        EXPECT_FALSE(r.here.contains(QStringLiteral("enu bar"), Qt::CaseInsensitive)) << r.here.toStdString();
    }
}
