#pragma once

// The tour's static imitations of things the application shows only in other situations: a
// pop-up menu, a budget notification, the question after time away and the filming-days form,
// and the labelled frame that holds the last two. They read no model, no store and no
// preference, and every click passes through them.

#include "foundation/shoot_rules.h"
#include "onboarding/tour_steps.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

// An imitation of a pop-up menu: rows top to bottom (none is a separator), one highlighted
// row, and a header style for a first row that has a text. The widget has `shadowPad` of room
// around the menu for its shadow; give it the menu's width through setMenuWidth.
class MockMenu : public QWidget {
  public:
    static constexpr double shadowPad = 24;

    MockMenu(std::vector<std::optional<QString>> items, std::optional<int> highlighted, bool header,
             QWidget* parent = nullptr);

    void setMenuWidth(double width);
    // The menu's own rectangle inside the widget.
    QRectF menuRect() const;
    void setHighlighted(std::optional<int> row);
    std::optional<int> highlighted() const { return highlighted_; }
    const std::vector<std::optional<QString>>& items() const { return items_; }

    // The menu's height for these rows, and its drawing into `rect` (the menu's own rectangle).
    static double menuHeight(const std::vector<std::optional<QString>>& items);
    static void draw(QPainter& p, const QRectF& rect, const std::vector<std::optional<QString>>& items,
                     std::optional<int> highlighted, bool header);
    // Whether row `i` is drawn highlighted, and in the header style.
    static bool rowHighlighted(const std::vector<std::optional<QString>>& items,
                               std::optional<int> highlighted, int i);
    static bool rowIsHeader(const std::vector<std::optional<QString>>& items, bool header, int i);

    // The two menus of the step about adding time by hand.
    static std::vector<std::optional<QString>> projectMenuItems();
    static std::vector<std::optional<QString>> addMenuItems();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<std::optional<QString>> items_;
    std::optional<int> highlighted_;
    bool header_;
    double menuWidth_ = 210;
};

// An imitation of the budget notification banner, 340 wide, with `shadowPad` around it.
class MockNotification : public QWidget {
  public:
    static constexpr double shadowPad = 24;
    static constexpr double bannerWidth = 340;

    explicit MockNotification(QWidget* parent = nullptr);
    QRectF bannerRect() const;
    static QString titleText();
    static QString bodyText();

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// An imitation of the question asked after time away; its clock time is 52 minutes before
// the moment it is drawn.
class MockAwayPrompt : public QWidget {
  public:
    static constexpr double awaySeconds = 3120;

    explicit MockAwayPrompt(QWidget* parent = nullptr);
    // The sentence for the given instant of drawing.
    static QString message(double now);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The shoot of the filming-days imitation: three days before today, their hours, and what
// the real billing rules charge for them under the example client's shoot-day rules.
struct FilmingExample {
    struct Row {
        double day = 0;  // start of the day
        QString from, to;
        double seconds = 0;
        double billedDays = 0;  // ShootRules::daysForSeconds of the row
        QString lengthText, billedText;
    };
    std::vector<Row> rows;
    ShootRules rules;
    double dayRate = 0;
    double totalDays = 0;  // billedFilmDays over the rows' entries
    QString totalText;     // "<days> · <money>"

    // The example as drawn at `now`.
    static FilmingExample make(double now);
};

// An imitation of the sheet that adds filming time by hand, filled in for a three-day shoot.
class MockAddFilming : public QWidget {
  public:
    explicit MockAddFilming(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The labelled frame of the away question ("WHAT IT ASKS") or the filming-days form
// ("WHAT IT LOOKS LIKE").
class TourExample : public QWidget {
  public:
    explicit TourExample(TourExtra extra, QWidget* parent = nullptr);
    TourExtra extra() const { return extra_; }
    QString label() const;
    QWidget* content() const { return content_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    TourExtra extra_;
    QWidget* content_ = nullptr;
};
