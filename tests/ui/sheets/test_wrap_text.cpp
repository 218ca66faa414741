// The wrapping text remembers its heights by width; a change of its text, font or margins
// measures again, so no layout is handed the height of what it showed before.

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/sheets/sheet_parts.h"

#include <QLabel>

#include <gtest/gtest.h>

TEST(WrapText, HeightsFollowTheTextFontAndMargins) {
    WrapText text(QStringLiteral("One line"), KitFont::font(11), Theme::muted, 200);
    const int one = text.heightForWidth(200);
    EXPECT_EQ(text.heightForWidth(200), one);
    EXPECT_EQ(text.sizeHint().height(), one);

    const QString longer = QStringLiteral("A text long enough to need several lines at this width, and then some more");
    text.setText(longer);
    const int several = text.heightForWidth(200);
    EXPECT_GT(several, one);
    EXPECT_LT(text.heightForWidth(600), several);  // wider: fewer lines
    EXPECT_EQ(text.heightForWidth(200), several);   // and back

    text.setFont(KitFont::font(16));
    EXPECT_GT(text.heightForWidth(200), several);
    const int big = text.heightForWidth(200);
    text.setContentsMargins(0, 10, 0, 10);
    EXPECT_EQ(text.heightForWidth(200), big + 20);

    // Many widths in turn: each answer is the label's own measure at that width.
    QLabel plain(longer);
    plain.setWordWrap(true);
    plain.setFont(KitFont::font(16));
    plain.setContentsMargins(0, 10, 0, 10);
    for (int w = 120; w <= 600; w += 40) EXPECT_EQ(text.heightForWidth(w), plain.heightForWidth(w)) << w;
}
