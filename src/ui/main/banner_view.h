#pragma once

// The dismissable notice above the current page: a budget warning or the outcome of the
// away question.

#include "model/model_types.h"

#include <QWidget>

#include <functional>

class KitLabel;
class QLabel;
class ShadowLayer;
class SymbolView;

class BannerView : public QWidget {
public:
    BannerView(const Banner& banner, std::function<void()> onClose, QWidget* parent = nullptr);
    void setBanner(const Banner& banner);
    const Banner& banner() const { return banner_; }
    QString titleText() const;
    QString bodyText() const;
    // Runs the close button's action.
    void close();
    // How far the banner is through its way in (0 … 1); its shadow follows it.
    void setRevealProgress(double progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Banner banner_;
    std::function<void()> onClose_;
    SymbolView* symbol_ = nullptr;
    KitLabel* title_ = nullptr;
    QLabel* body_ = nullptr;
    ShadowLayer* shadow_ = nullptr;
    double reveal_ = 1.0;
};
