#pragma once

// Counts a page that shows the stats or clients figures in the model, and whether it is on
// screen, so the model's 15-s rebuild of those figures rests while none of them shows.

#include "model/app_model.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

class InsightsView : public QObject {
public:
    InsightsView(AppModel* model, QWidget* page) : QObject(page), model_(model) {
        if (!model_) return;
        ++model_->insightsViews;
        page->installEventFilter(this);
        setShown(page->isVisible());
    }
    ~InsightsView() override {
        setShown(false);
        if (model_) --model_->insightsViews;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) setShown(true);
        else if (event->type() == QEvent::Hide) setShown(false);
        return QObject::eventFilter(watched, event);
    }

private:
    void setShown(bool shown) {
        if (shown == shown_ || !model_) return;
        shown_ = shown;
        model_->insightsViewsShown += shown ? 1 : -1;
    }

    QPointer<AppModel> model_;
    bool shown_ = false;
};
