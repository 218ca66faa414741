#pragma once

// A model on a real store in a fresh folder, with the clock at Wednesday 18 March 2026,
// noon, and the calendar page shown so that every refresh rebuilds the calendar. March 2026
// in Berlin holds the change to summer time (Sunday 29 March has 23 hours) and its grid
// reaches into February and April.

#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "model/app_model.h"
#include "store/store.h"
#include "test_env.h"
#include "ui/kit/animations.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Animations::setEnabled(false);
        Settings::shared().resetForTesting();
        build(2026, 3, 18);
    }

    void TearDown() override {
        model.reset();
        store.reset();
        Settings::shared().resetForTesting();
        if (savedTZ) TestEnv::setTimeZone(savedTZ->c_str());
    }

    // Starts afresh in another time zone (restored after the test), with the clock at noon
    // of the given day. Must run before anything reads the store.
    void useTimeZone(const char* tz, int y, int mo, int d) {
        model.reset();
        store.reset();
        if (!savedTZ) savedTZ = std::string(std::getenv("TZ") ? std::getenv("TZ") : "Europe/Berlin");
        TestEnv::setTimeZone(tz);
        build(y, mo, d);
    }

    void build(int y, int mo, int d) {
        const QString dir = TestEnv::freshDir(QStringLiteral("calendar"));
        store = std::make_unique<Store>(dir + QStringLiteral("/test.db"));
        clock = at(y, mo, d, 12);
        store->setClock([this] { return clock; });
        model = std::make_unique<AppModel>(store.get(), [this] { return clock; });
        model->setScheduler([](double, std::function<void()>) {});
        model->setSection(AppSection::calendar);
    }

    // Local wall time in the process's time zone.
    static double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return LocalCalendar::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
    }

    qint64 seg(const QString& project, Category c, double start, double end) {
        return store->insertSegment(project, c, start, end).value_or(0);
    }
    qint64 manual(const QString& project, Category c, double start, double end, const QString& note = {}) {
        return store->addManual(project, c, start, end, note, 0, false, std::nullopt).value_or(0);
    }

    std::optional<std::string> savedTZ;
    double clock = 0;
    std::unique_ptr<Store> store;
    std::unique_ptr<AppModel> model;
};
