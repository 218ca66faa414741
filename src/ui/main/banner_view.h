#pragma once

// The dismissable notice above the current page: a budget warning or the outcome of the
// away question.

#include "model/model_types.h"

#include <QWidget>

#include <functional>

class KitLabel;
class QLabel;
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Banner banner_;
    std::function<void()> onClose_;
    SymbolView* symbol_ = nullptr;
    KitLabel* title_ = nullptr;
    QLabel* body_ = nullptr;
};
