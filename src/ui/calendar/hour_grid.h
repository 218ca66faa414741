#pragma once

#include "store/records.h"
#include "ui/calendar/block_merging.h"
#include "ui/calendar/hover_tips.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class AnimatedValue;

class AppModel;

// A hand-added block being dragged onto another day.
struct WeekDrag {
    qint64 id = 0;
    double day = 0;
    double start = 0;
    double end = 0;
    QString project;
    QColor color;
    bool operator==(const WeekDrag&) const = default;
};

// The hour grid of the week and day views: a row of day headers, the hour axis, and one
// column per day with its merged blocks, its breaks, today's now line and the drop preview
// of a dragged hand-added block. Hand-added blocks move and resize in 15-minute steps and
// are written once, on release; tracked time never moves. A right-click on free space
// offers to add time at that quarter hour.
class HourGrid : public QWidget {
    Q_OBJECT
public:
    HourGrid(AppModel& model, std::vector<double> days, double hourHeight, QWidget* parent = nullptr);
    ~HourGrid() override;

    const std::vector<double>& days() const { return days_; }
    double hourHeight() const { return hourHeight_; }
    bool isDay() const { return days_.size() == 1; }
    // Shows other days (a fresh grid: no tip, no drag) or re-reads the model's segments.
    void setDays(std::vector<double> days);
    void sync();
    // A grid on its own follows the model's changes; the page's grid is synced by the page.
    void setFollowsModel(bool follows) { follows_ = follows; }

    // One column's pictures, recomputed from the model at every sync.
    struct Column {
        double day = 0, next = 0;
        std::vector<SegmentRow> segments;  // cut to the day
        VisibleBlocks blocks;
        std::vector<BreakInfo> breaks;
        double postTotal = 0;
    };
    const std::vector<Column>& columns() const { return columns_; }
    int lo() const { return lo_; }
    int hi() const { return hi_; }

    // Geometry (widget coordinates).
    QRectF columnRect(size_t i) const;
    // While the tour runs: the band from 10:00 to 16:00 of the demo's add day in a week grid,
    // marked as the place the tour's calendar demo adds filming; none otherwise.
    std::optional<QRectF> tourSlotRect() const;
    QRectF headerRect(size_t i) const;
    double yOf(size_t column, double t) const;
    QRectF blockRect(size_t column, const MergedBlock& b) const;
    // The quarter hour under a point of a column.
    double timeAt(size_t column, double y) const;

    // Texts.
    static QString tipTextFor(const MergedBlock& b);
    static QString detailFor(const MergedBlock& b);
    QString headerTip(size_t column) const;
    QString headerTotalText(size_t column) const;
    static QString hiddenBitsText(const std::vector<MergedBlock>& hidden);
    QColor blockColor(const MergedBlock& b) const;

    // The project of the last shown segment ending where the break starts.
    QString projectBefore(size_t column, const BreakInfo& b) const;
    // Opens the note editor of a break of a column (what a click on it does).
    void openBreak(size_t column, size_t index);
    // Opens a block's editor (one hand-added entry) or its list of pieces.
    void openBlock(size_t column, const MergedBlock& block);
    QWidget* openPopover() const { return popover_; }

    HoverTips& tips() { return tips_; }
    // The block under the pointer (by its first piece's id), and the break under it (its column
    // and start); what they mark repaints alone when they change.
    std::optional<qint64> hoveredBlock() const { return hoveredBlock_; }
    std::optional<std::pair<size_t, double>> hoveredBreak() const { return hoveredBreak_; }
    // Where a break of a column is drawn.
    QRectF breakRect(size_t column, const BreakInfo& b) const;
    // Where the tip is drawn, its shadow included (empty while none shows).
    QRectF tipRect() const;
    const std::optional<WeekDrag>& drag() const { return drag_; }
    // The moved interval of a hand-added block for drag offsets in points.
    std::pair<double, double> movedFor(size_t column, const MergedBlock& b, double dx, double dy, double sizeDY) const;
    // The day a horizontal drag of dx points lands on.
    double targetDayFor(size_t column, double dx) const;

    static constexpr double inset = 10;
    static constexpr double axisWidth = 34;
    static constexpr double spacing = 4;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Hit {
        size_t column = 0;
        std::optional<size_t> block;  // index into the column's shown blocks
        std::optional<size_t> brk;    // index into the column's breaks
        bool handle = false;          // the bottom edge of a hand-added block
    };
    std::optional<Hit> hitAt(QPointF pos) const;
    std::optional<size_t> headerAt(QPointF pos) const;
    double headerHeight() const;
    double gridTop() const;
    // Draws what of a column lies in the dirty rectangle.
    void paintColumn(QPainter& p, size_t i, const QRect& dirty);
    void paintHeader(QPainter& p, size_t i);
    void hover(QPointF pos);
    void commitDrag();
    void showPopover(QWidget* content, QPointF anchor);
    // Repaints where the tip was and where it is now.
    void tipMoved();
    // The drawn rectangle of a block of a column (with a point to spare), and of the shown
    // block with this id (empty when none).
    QRectF drawnBlockRect(size_t column, const MergedBlock& b) const;
    QRectF shownBlockRect(qint64 id) const;
    // What a drag in progress draws on: the pressed block's column and the preview's.
    QRegion dragRegion() const;
    QRegion headerRegion(size_t i) const;
    const MergedBlock* pressedBlock() const;

    AppModel& model_;
    std::vector<double> days_;
    double hourHeight_;
    std::vector<Column> columns_;
    int lo_ = 8, hi_ = 19;
    HoverTips tips_;
    std::optional<WeekDrag> drag_;

    // The press and drag in progress.
    struct Press {
        Hit hit;
        qint64 blockID = 0;  // the pressed block, found again after a refresh
        QPointF origin;
        bool dragging = false;
        double dx = 0, dy = 0, sizeDY = 0;
    };
    std::optional<Press> press_;
    bool follows_ = true;
    QPointer<QWidget> popover_;
    std::vector<std::vector<SegmentRow>> kept_;  // per column, the segments not hidden

    // What the last sync drew from beyond the columns' segments, to repaint only what changed.
    struct HeaderLook {
        bool today = false, selected = false, completed = false, filming = false;
        bool operator==(const HeaderLook&) const = default;
    };
    std::vector<HeaderLook> headers_;
    // How a shown block is drawn: its place to half a point, its label and colour. Kept per
    // column for the blocks of the last sync, in their order.
    struct BlockLook {
        double top = 0, height = 0;
        qint64 id = 0;
        QString project;
        bool manual = false;
        QString detail;
        QRgb color = 0;
        bool operator==(const BlockLook&) const = default;
        bool operator<(const BlockLook& other) const;
    };
    BlockLook blockLookOf(size_t column, const MergedBlock& b) const;
    std::vector<std::vector<BlockLook>> blockLooks_;
    std::map<qint64, QString> notes_;
    int settingsTick_ = 0;
    double mergeGap_ = -1, hideShorter_ = -1;  // the merging the columns' blocks were made with
    double nowAt_ = 0;  // the present moment the now line is drawn at
    std::optional<qint64> hoveredBlock_;
    std::optional<std::pair<size_t, double>> hoveredBreak_;
    qint64 popoverBlock_ = 0;            // the block whose popover is open
    std::optional<double> popoverBreak_;  // the break (by start) whose note editor is open
    QRectF tipRect_;
    void placeTourSlot();
    QWidget* tourSlot_ = nullptr;
    // The tour's demo filming entry grows into the grid once when it is added.
    void growTourEntry();
    double growth(const MergedBlock& b) const;  // 0 … 1 of the block's height drawn
    qint64 grown_ = 0;
    AnimatedValue* grow_ = nullptr;
};
