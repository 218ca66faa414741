/*
 * Tests how FlowRow places items left to right and starts a new line when the next one does not
 * fit, and how CategoryLegend counts and words its entries. The first test runs the arrangement on
 * bare sizes; the two after it put real widgets in a host and check the geometry they get.
 */
#include "test_kit.h"

#include "ui/kit/category_legend.h"
#include "ui/kit/flow_row.h"

#include <limits>

namespace {
constexpr double inf = std::numeric_limits<double>::infinity();
}

TEST(FlowRowWalk, PlacesAndMeasures) {
    struct Case {
        const char* name;
        std::vector<QSizeF> sizes;
        double width;
        QSizeF size;
        std::vector<QPointF> positions;
    };
    // The gaps are 16 between items and 4 between lines. 40 + 16 + 44 = 100 just fits; with 45 the
    // second item wraps to y = 10 + 4 = 14. An item wider than the row counts as the row's width,
    // so 300 measures 100.
    const Case cases[] = {
        {"empty", {}, 100, QSizeF(0, 0), {}},
        {"one line", {{30, 10}, {20, 14}}, 100, QSizeF(66, 14), {{0, 0}, {46, 0}}},
        {"wraps", {{40, 10}, {40, 12}, {10, 8}}, 90, QSizeF(40 + 16 + 10, 10 + 4 + 12),
         {{0, 0}, {0, 14}, {56, 14}}},
        {"exact fit stays", {{40, 10}, {44, 10}}, 100, QSizeF(100, 10), {{0, 0}, {56, 0}}},
        {"one past wraps", {{40, 10}, {45, 10}}, 100, QSizeF(45, 24), {{0, 0}, {0, 14}}},
        {"too wide alone", {{10, 5}, {300, 20}, {10, 5}}, 100, QSizeF(100, 5 + 4 + 20 + 4 + 5),
         {{0, 0}, {0, 9}, {0, 33}}},
        {"open width", {{300, 10}, {300, 10}}, inf, QSizeF(616, 10), {{0, 0}, {316, 0}}},
        {"zero-width first", {{0, 10}, {500, 8}}, 100, QSizeF(100, 10), {{0, 0}, {0, 0}}},
        {"top aligned", {{10, 30}, {10, 6}}, 100, QSizeF(36, 30), {{0, 0}, {26, 0}}},
    };
    for (const Case& c : cases) {
        const FlowRow::Result r = FlowRow::arrange(c.sizes, c.width, 16, 4);
        EXPECT_EQ(r.size, c.size) << c.name;
        EXPECT_EQ(r.positions, c.positions) << c.name;
    }
}

TEST(FlowRowWalk, LaysOutWidgets) {
    QWidget host;
    auto* flow = new FlowRow(10, 2, &host);
    QWidget* a = new QWidget;
    QWidget* b = new QWidget;
    for (QWidget* w : {a, b}) {
        w->setFixedSize(60, 20);
        flow->addWidget(w);
    }
    EXPECT_EQ(flow->heightForWidth(200), 20);
    // 60 + 10 + 60 = 130 does not fit in 100, so there are two lines: 20 + 2 + 20 = 42.
    EXPECT_EQ(flow->heightForWidth(100), 42);
    host.resize(100, 60);
    host.show();
    EXPECT_EQ(a->geometry(), QRect(0, 0, 60, 20));
    EXPECT_EQ(b->geometry(), QRect(0, 22, 60, 20));
}

TEST(FlowRowWalk, HiddenWidgetsTakeNoRoomOrSpacing) {
    QWidget host;
    auto* flow = new FlowRow(10, 2, &host);
    QWidget* a = new QWidget;
    QWidget* hidden = new QWidget;
    QWidget* b = new QWidget;
    for (QWidget* w : {a, hidden, b}) {
        w->setFixedSize(40, 20);
        flow->addWidget(w);
    }
    hidden->hide();
    // 40 + 10 + 40 = 90; a leftover spacing for the hidden widget would make it 100.
    EXPECT_EQ(flow->sizeHint(), QSize(90, 20));
    host.resize(90, 40);
    host.show();
    EXPECT_EQ(b->geometry(), QRect(50, 0, 40, 20));
}

TEST_F(KitTest, CategoryLegendContents) {
    CategoryLegend empty({});
    EXPECT_EQ(empty.viewCount(), 0);
    CategoryLegend leadOnly({}, QStringLiteral("Today"));
    EXPECT_EQ(leadOnly.viewCount(), 1);
    CategoryLegend legend({{Category::color, 3720}, {Category::editing, 90}});
    EXPECT_EQ(legend.viewCount(), 2);
    // 3720 seconds are 62 minutes.
    EXPECT_EQ(legend.timeText(0), QStringLiteral("1h 02m"));
    legend.setItems({{Category::color, 3780}, {Category::editing, 90}});
    EXPECT_EQ(legend.viewCount(), 2);
    EXPECT_EQ(legend.timeText(0), QStringLiteral("1h 03m"));
}
