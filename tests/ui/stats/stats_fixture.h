#pragma once

// A model on a real store in a fresh folder with the clock injected (Wednesday 18 March
// 2026, noon, Berlin) and the stats page shown. March 2026 starts on a Sunday and holds
// the change to summer time.

#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "model/app_model.h"
#include "store/store.h"
#include "test_env.h"
#include "ui/kit/animations.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>

class StatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Animations::setEnabled(false);
        Settings::shared().resetForTesting();
        store = std::make_unique<Store>(TestEnv::freshDir(QStringLiteral("stats")) + QStringLiteral("/test.db"));
        clock = at(2026, 3, 18, 12);
        store->setClock([this] { return clock; });
        model = std::make_unique<AppModel>(store.get(), [this] { return clock; });
        model->setScheduler([](double, std::function<void()>) {});
    }

    void TearDown() override {
        model.reset();
        store.reset();
        Settings::shared().resetForTesting();
    }

    static double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return LocalCalendar::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
    }

    void seg(const QString& project, Category c, double start, double secs) {
        store->insertSegment(project, c, start, start + secs);
    }

    // Shows the stats page on the period and returns its fresh snapshot.
    const StatsSnapshot& statsFor(StatsMode mode, int offset) {
        if (model->section() != AppSection::stats) model->setSection(AppSection::stats);
        model->setStats(mode, offset);
        EXPECT_TRUE(model->stats().has_value());
        return *model->stats();
    }

    double clock = 0;
    std::unique_ptr<Store> store;
    std::unique_ptr<AppModel> model;
};
