#pragma once

#include <QWidget>

#include <vector>

class QVBoxLayout;
class SheetHeader;
class SheetFooter;

// The frame of every sheet: the header (padded 20 left and right, 18 above, 14 below), the
// sections in a leading-aligned column 10 apart (padded 16 left, right and below), then the
// footer; exactly width wide, as tall as its content, on the textured window background.
// The scaffold does not scroll.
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SheetHeader* header_;
    SheetFooter* footer_;
    QVBoxLayout* content_ = nullptr;
};
