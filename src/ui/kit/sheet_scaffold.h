#pragma once

#include <QWidget>

#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;
class SheetHeader;
class SheetFooter;

// The frame of every sheet: the header (padded 20 left and right, 18 above, 14 below), the
// sections in a leading-aligned column 10 apart (padded 16 left, right and below), then the
// footer; exactly width wide, as tall as its content, on the textured window background.
// Given a height limit that its content exceeds (a screen shorter than the sheet), it is that
// tall instead, and the sections scroll between the header and the footer, which stay in view.
class SheetScaffold : public QWidget {
    Q_OBJECT
public:
    SheetScaffold(double width, SheetHeader* header, SheetFooter* footer,
                  const std::vector<QWidget*>& sections = {}, QWidget* parent = nullptr);
    SheetScaffold(SheetHeader* header, SheetFooter* footer,
                  const std::vector<QWidget*>& sections = {}, QWidget* parent = nullptr);

    void addSection(QWidget* section);
    QVBoxLayout* contentLayout() const { return content_; }
    SheetHeader* header() const { return header_; }
    SheetFooter* footer() const { return footer_; }

    // The most height the sheet may take (none: as tall as its content).
    void setHeightLimit(std::optional<int> limit);
    std::optional<int> heightLimit() const { return limit_; }
    // Whether the sections scroll now (the content is taller than the limit).
    bool scrolls() const;
    QScrollArea* body() const { return body_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int naturalHeight() const;
    void applyLimit();

    SheetHeader* header_;
    SheetFooter* footer_;
    QVBoxLayout* content_ = nullptr;
    QScrollArea* body_ = nullptr;
    QWidget* sections_ = nullptr;
    int width_ = 0;
    std::optional<int> limit_;
    bool scrolling_ = false;
};
