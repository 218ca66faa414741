#pragma once

#include <QLayout>
#include <QList>

#include <limits>
#include <vector>

// A wrapping row: items side by side, spacing apart, wrapping to further lines lineSpacing
// apart when the next one would pass the available width. The first item of a line never
// wraps, however wide; lines are top-aligned; every item gets its own ideal size.
class FlowRow : public QLayout {
public:
    explicit FlowRow(double spacing = 16, double lineSpacing = 4, QWidget* parent = nullptr);
    ~FlowRow() override;

    double itemSpacing() const { return spacing_; }
    double lineSpacing() const { return lineSpacing_; }

    // The walk over ideal sizes: the size for an available width (infinity when open) and
    // each item's top-leading position.
    struct Result {
        QSizeF size;
        std::vector<QPointF> positions;
    };
    static Result arrange(const std::vector<QSizeF>& sizes, double availableWidth, double spacing,
                          double lineSpacing);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QLayoutItem*> shownItems() const;
    std::vector<QSizeF> idealSizes() const;

    QList<QLayoutItem*> items_;
    double spacing_;
    double lineSpacing_;
};
