#pragma once

// A model on a real store holding the projects the page tests look at:
// - "Harbour Film", client Nordlicht: pre-production quoted by the hour, filming billed
//   by the day, post-production quoted by the hour with 15-minute rounding, a revision,
//   driving, parking and gear extras, and a segment across Monday midnight;
// - "Retainer Reel", a project of a client with a retainer.

#include "../../model/model_fixture.h"

#include "ui/kit/animations.h"

#include <QApplication>
#include <QDir>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

class ProjectFixture : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Billed time is rounded only in the user's own database, which is named so.
        store = std::make_unique<Store>(TestEnv::freshDir(QStringLiteral("page")) +
                                        QStringLiteral("/tracker.db"));
        store->setClock([this] { return clock; });
        makeModel();
        Animations::setEnabled(false);
        Settings::shared().setRoundMinutes(15);
        Settings::shared().setRoundAfterMinutes(0);
    }

    void buildHarbour() {
        const QString p = harbour;
        const qint64 client = *store->addClient(QStringLiteral("Nordlicht"), 80);
        store->createProject(p, client);
        store->setBudget(p, 20, 80, 0);
        PhaseQuote q;
        q.preOn = true;
        q.preHours = 4;
        q.preRate = 50;
        q.filmOn = true;
        q.filmByDay = true;
        q.filmQty = 2;
        q.filmRate = 600;
        q.postOn = true;
        store->setPhases(p, q);
        store->setRoundMode(p, 15);

        store->addManual(p, Category::preprod, at(2026, 3, 2, 9), at(2026, 3, 2, 12),
                         QStringLiteral("Script"), 0, false, std::nullopt);
        store->addManual(p, Category::filming, at(2026, 3, 4, 8), at(2026, 3, 4, 16), QString(), 0, true,
                         1.0);
        store->addManual(p, Category::filming, at(2026, 3, 5, 8), at(2026, 3, 5, 18), QString(), 0, true,
                         1.0);
        seg(p, Category::editing, at(2026, 3, 9, 10), 2 * 3600 + 600);  // 2h 10m
        seg(p, Category::editing, at(2026, 3, 10, 14), 3600);
        store->addRevision(p, QStringLiteral("Client notes"), at(2026, 3, 12, 9));
        seg(p, Category::color, at(2026, 3, 15, 23, 30), 3600);  // Sunday 23:30 to Monday 00:30

        extra(ExtraKind::driving, at(2026, 3, 4, 12), QStringLiteral("To the harbour"), 24, 40, 0.30, true);
        extra(ExtraKind::driving, at(2026, 3, 5, 12), QString(), 12, 40, 0.30, false);
        extra(ExtraKind::parking, at(2026, 3, 4, 12), QString(), 8.5, 0, 0, false);
        extra(ExtraKind::gear, at(2026, 3, 5, 12), QStringLiteral("Gimbal"), 150, 0, 0, false);
    }

    void buildRetainer() {
        const QString p = retainerProject;
        const qint64 client = *store->addClient(QStringLiteral("Kessler Studio"), 90);
        Retainer r;
        r.fee = 2000;
        r.daysPerYear = false;
        r.amount = 20;
        r.start = at(2026, 1, 1);
        r.end = at(2026, 12, 31);
        store->setRetainer(client, r);
        store->createProject(p, client);
        store->setBudget(p, 10, 90, 0);
        seg(p, Category::editing, at(2026, 3, 17, 9), 3 * 3600);
    }

    void extra(ExtraKind kind, double date, const QString& note, double amount, double distance, double rate,
               bool returnTrip) {
        Extra e;
        e.project = extraProject;
        e.kind = kind;
        e.date = date;
        e.note = note;
        e.amount = amount;
        e.distance = distance;
        e.distanceRate = rate;
        e.returnTrip = returnTrip;
        store->saveExtra(e);
    }

    // Opens the project's page in the model, as a project card does.
    void open(const QString& project) {
        extraProject = project;
        model->openStatsProject(project);
        model->refresh();
        QApplication::processEvents();
    }

    // The store's own cost model of the project, from its record and its all-time seconds.
    ProjectCost storeCost(const QString& project) {
        std::optional<ProjectInfo> info;
        const auto infos = store->allProjectInfo();
        if (auto it = infos.find(project); it != infos.end()) info = it->second;
        return ProjectCost(info, store->projectTotals(project, 0, clock + 1),
                           store->projectFilmDays(project));
    }

    static QString artifacts() {
        const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + QStringLiteral("/project");
        QDir().mkpath(dir);
        return dir;
    }

    const QString harbour = QStringLiteral("Harbour Film");
    const QString retainerProject = QStringLiteral("Retainer Reel");
    QString extraProject = harbour;
};
