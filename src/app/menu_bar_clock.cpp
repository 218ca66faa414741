// The menu-bar clock: keeps the shown seconds of every timer in step with the tracked time.

#include "app/app_controller.h"
#include "app/prompt_presenter.h"
#include "model/app_model.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

void AppController::clockTick() {
    if (!clockTimer) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        const QPointer<AppController> self(this);
        connect(timer, &QTimer::timeout, this, [self] {
            if (self) self->clockTick();
        });
        clockTimer = timer;
    }
    // Only one pending tick at any time.
    clockTimer->stop();

    AppModel& m = model();
    // A hold whose question is neither on screen nor waiting its turn would freeze the figures
    // for good.
    if (m.awayHold() && (!awayPanel || !(awayPanel->isVisible() || PromptPresenter::waitsInTurn(awayPanel))))
        m.setAwayHold(std::nullopt);

    double s = m.liveSecondsNow();
    if (!std::isfinite(s)) s = 0;
    qint64 shown = qint64(std::floor(std::max(s, 0.0)));
    const bool counting = m.isCounting();
    const std::optional<QString> project = m.status().project;
    const qint64 current = m.displaySeconds();
    // A fresh status may put the total a second or two behind what was already shown; the
    // shown value does not step back for that while the same project keeps counting.
    if (counting && project == clockProject && shown < current && current - shown <= 2) shown = current;
    clockProject = project;
    if (shown != current) m.setDisplaySeconds(shown);

    updateStatusItem();

    // While counting, 5 ms after the live total reaches its next whole second.
    const double interval = counting ? std::floor(s) - s + 1 + 0.005 : 0.5;
    clockTimer->start(std::max(1, int(std::lround(interval * 1000))));
}

void AppController::statusChanged() {
    clockTick();
    if (menuOpen) updateMenu();
}
