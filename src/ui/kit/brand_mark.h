#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// The product mark at a given size (points), the artwork for dark or light backgrounds chosen
// from the effective appearance each time it paints.
class BrandMark : public QWidget {
    Q_OBJECT
  public:
    explicit BrandMark(double size = 20, QWidget* parent = nullptr);

    double markSize() const { return size_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double size_;
};

// The mark that assembles itself at launch: for the first 0.95 s after the launch clock started,
// three rounded squares and a stroke grow, rise and melt together into the mark; then (and from
// the start when animations are off or the launch is over) it is the plain mark.
class BrandMarkLaunch : public QWidget {
    Q_OBJECT
  public:
    explicit BrandMarkLaunch(double size = 20, QWidget* parent = nullptr);

    double markSize() const { return size_; }
    // True once the plain mark shows (for good).
    bool done() const { return done_; }
    // The delay (seconds) after which the switch to the plain mark was scheduled when the view
    // first appeared; none when nothing was scheduled.
    std::optional<double> scheduledSwitch() const { return scheduled_; }
    QSize sizeHint() const override;

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void finish();

    double size_;
    bool done_;
    bool appeared_ = false;
    std::optional<double> scheduled_;
    QVariantAnimation* frames_ = nullptr;
};

// Wraps content that fades in and rises 8 points into place (ease-out, 0.3 s) when it first
// appears while the launch animation still plays; otherwise it shows at once, in place.
class LaunchRise : public QWidget {
    Q_OBJECT
  public:
    explicit LaunchRise(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    // True once the content is (or will stay) in place at full opacity.
    bool shown() const { return shown_; }
    // How far the content is drawn below its place, in points (8 before, 0 when shown).
    double offset() const;
    // The content's opacity now.
    double opacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void apply(double progress);
    void place();

    QPointer<QWidget> content_;
    bool shown_;
    bool appeared_ = false;
    double progress_;
    QPointer<QGraphicsOpacityEffect> effect_;  // owned by the content, gone with it
    QVariantAnimation* anim_ = nullptr;
};

// Applies LaunchRise to any widget: returns the wrapper that now holds `content`; put the
// wrapper where the content would have gone.
LaunchRise* launchRise(QWidget* content, QWidget* parent = nullptr);
