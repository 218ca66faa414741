#pragma once

#include <QPointer>
#include <QScrollArea>

#include <optional>

class QVariantAnimation;

// The identifier of the invisible anchor at the very top of a scrolled page.
inline const QString pageTopID = QStringLiteral("__pageTop");

// The vertical scroller of the main window's pages. As the page scrolls its top edge fades
// (a gradient fade height points high) and the top corners round off with radius fade,
// where fade is the offset rounded to whole points and kept within 0…18. Setting a scroll
// target scrolls (ease-in-out 0.35 s) to the view tagged with that identifier: to the top for
// pageTopID, else to the middle. Only a change of target scrolls.
class PageScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit PageScroll(QWidget* content = nullptr, std::optional<QString> scrollTo = std::nullopt,
                        QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return widget(); }

    // The scroll target; a change to an identifier scrolls, a change to none does nothing.
    void setScrollTo(std::optional<QString> id);
    std::optional<QString> scrollTo() const { return scrollTo_; }

    // Tags a view inside the content as a scroll target.
    static void tag(QWidget* view, const QString& id);
    // The view tagged with id inside the content (objectName is taken as a tag too).
    QWidget* findTarget(const QString& id) const;

    // The fade now (0…18), and the fade for an offset.
    int fade() const { return fade_; }
    static int fadeFor(double offset);
    // The offset the page reports: 0 at rest at the top, growing as it scrolls down.
    double offset() const;
    // Reports an offset as the scroll view would (also used by tests).
    void reportOffset(double offset);
    // The scroll position the target asks for.
    std::optional<int> targetPosition(const QString& id) const;

signals:
    void fadeChanged(int fade);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void placeOverlay();

    std::optional<QString> scrollTo_;
    int fade_ = 0;
    QWidget* overlay_ = nullptr;
    QVariantAnimation* anim_ = nullptr;
};
