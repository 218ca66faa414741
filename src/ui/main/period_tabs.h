#pragma once

// The strip of five tabs that chooses the tracker page's period.

#include "model/model_types.h"

#include <QStaticText>
#include <QWidget>

#include <vector>

class AppModel;
class AnimatedValue;
class SyncQueue;
class TabSegment;

class PeriodTabs : public QWidget {
public:
    explicit PeriodTabs(AppModel* model, QWidget* parent = nullptr);

    void sync();
    TabSegment* tab(Period period) const;
    // The raised background's rectangle now (it slides to the chosen tab).
    QRectF selectionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF tabRect(int index) const;

    AppModel* model_;
    SyncQueue* queue_ = nullptr;
    std::vector<TabSegment*> tabs_;
    AnimatedValue* slide_ = nullptr;  // index of the selection, animated
};

// One tab: its title, chosen or not, hover fill.
class TabSegment : public QWidget {
public:
    TabSegment(const QString& title, std::function<void()> action, QWidget* parent = nullptr);
    void setOn(bool on);
    bool on() const { return on_; }
    bool hovering() const { return hovering_; }
    // The hover look's progress (eased over 0.12 s).
    double hoverProgress() const;
    QString title() const { return title_; }
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString title_;
    // The title as last laid out: the selection's slide repaints every tab each frame, and
    // shaping the text anew each time cost more than the rest of the tab's paint.
    struct Label {
        QFont base;  // the font asked for
        QFont font;  // the font drawn with
        int width = -1;
        QStaticText text;
    };
    const QStaticText& label(const QFont& font);
    Label label_;
    std::function<void()> action_;
    bool on_ = false;
    bool hovering_ = false;
    AnimatedValue* hover_ = nullptr;
};
