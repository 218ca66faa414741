// A save the store refuses leaves its sheet open with the reason in words and the database as
// it was.

#include "failing_vfs.h"
#include "test_away_fixture.h"

#include "foundation/project_colors.h"
#include "foundation/theme.h"
#include "ui/kit/app_date_field.h"
#include "ui/kit/sheet_footer.h"
#include "ui/sheets/budget_form.h"
#include "ui/sheets/project_details_sheet.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include <sqlite3.h>

namespace {

std::string dump(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string out;
    for (const char* table : {"segments", "projects", "clients", "notes", "revisions", "extras"}) {
        sqlite3_stmt* st = nullptr;
        const std::string sql = std::string("SELECT * FROM ") + table + " ORDER BY 1";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* text = sqlite3_column_text(st, c);
                out += text ? reinterpret_cast<const char*>(text) : "NULL";
                out += "|";
            }
            out += "\n";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return out;
}

// Screenshots of a panel, dark and light, into the artefacts' write_failures folder.
void shoot(QWidget* panel, const QString& name) {
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + QStringLiteral("/write_failures");
    QDir().mkpath(dir);
    for (bool dark : {true, false}) {
        Theme::ScopedAppearance look(dark);
        QCoreApplication::processEvents();
        panel->grab().save(dir + QLatin1Char('/') + name +
                           (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    }
}

enum class Fault { full, busy };

class SheetFailures : public PromptsControllerTest {
protected:
    void SetUp() override {
        PromptsControllerTest::SetUp();
        ASSERT_TRUE(store().createProjectByHand(QStringLiteral("Spot")));
        clientID = *store().addClient(QStringLiteral("Acme"), 80);
    }
    void TearDown() override {
        release();
        PromptsControllerTest::TearDown();
    }

    void inject(Fault fault) {
        if (fault == Fault::full) {
            disk.full = true;
            return;
        }
        sqlite3_open(store().path().toUtf8().constData(), &other);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void release() {
        disk.full = false;
        if (!other) return;
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(other);
        other = nullptr;
    }
    static QString reason(Fault fault) {
        return fault == Fault::full ? QStringLiteral("The disk is full")
                                    : QStringLiteral("The database is busy \u2013 try again");
    }
    static void press(PromptPanel* panel) {
        ASSERT_TRUE(panel);
        SheetFooter* footer = panel->findChild<SheetFooter*>();
        ASSERT_TRUE(footer);
        footer->triggerPrimary();
        QCoreApplication::processEvents();
    }

    FailingVfs disk;  // registered before the controller opens its store
    sqlite3* other = nullptr;
    qint64 clientID = 0;
};

struct Sheet {
    const char* name;
    // Opens the sheet and presses its save; the panel it shows in.
    std::function<PromptPanel*(SheetFailures&, AppController&)> save;
};

}  // namespace

TEST_F(SheetFailures, ARefusedSaveKeepsTheSheetOpenWithTheReasonAndChangesNothing) {
    const qint64 acme = clientID;
    const std::vector<Sheet> sheets = {
        {"add extra",
         [](SheetFailures&, AppController& c) {
             c.showExtraPrompt(QStringLiteral("Spot"), std::nullopt);
             Extra e;
             e.project = QStringLiteral("Spot");
             e.amount = 12;
             e.date = 1'780'000'000;
             EXPECT_FALSE(c.saveExtraValue(QStringLiteral("Spot"), e));
             return c.adminPanel.data();
         }},
        {"new client",
         [](SheetFailures&, AppController& c) {
             c.addClientInteractive();
             AppController::ClientValues v;
             v.name = QStringLiteral("Northwind");
             v.rateValue = 70;
             EXPECT_FALSE(c.saveClient(std::nullopt, v));
             return c.adminPanel.data();
         }},
        {"client rate change",
         [acme](SheetFailures&, AppController& c) {
             c.editClientInteractive(acme);
             AppController::ClientValues v;
             v.name = QStringLiteral("Acme");
             v.rateValue = 95;
             EXPECT_FALSE(c.saveClient(acme, v));
             return c.adminPanel.data();
         }},
        {"new project",
         [](SheetFailures&, AppController& c) {
             c.showNewProject();
             AppController::BudgetValues v;
             v.trimmedName = QStringLiteral("Trailer");
             EXPECT_FALSE(c.saveBudgetValues(QString(), true, v));
             return c.budgetPanel.data();
         }},
        {"start revision",
         [](SheetFailures&, AppController& c) {
             c.showRevisionSheet(QStringLiteral("Spot"), std::nullopt);
             PromptPanel* panel = c.adminPanel.data();
             press(panel);
             return panel;
         }},
        {"add 45m admin",
         [](SheetFailures&, AppController& c) {
             c.showManualTimePrompt(QStringLiteral("Spot"), Category::admin, std::nullopt, std::nullopt);
             AppController::ManualTimeValues v;
             v.project = QStringLiteral("Spot");
             v.category = Category::admin;
             v.startDate = 1'779'990'000;
             v.seconds = 2700;
             EXPECT_FALSE(c.saveManualTime(v));
             return c.adminPanel.data();
         }},
    };
    for (const Fault fault : {Fault::full, Fault::busy}) {
        for (const Sheet& sheet : sheets) {
            SCOPED_TRACE(std::string(sheet.name) + (fault == Fault::full ? " / full" : " / busy"));
            const std::string before = dump(store().path());
            const std::size_t alertsBefore = alerts.size();
            inject(fault);
            QPointer<PromptPanel> panel = sheet.save(*this, c());
            release();
            ASSERT_TRUE(panel);
            EXPECT_TRUE(panel->isVisible());
            EXPECT_EQ(panel->problem(), reason(fault));
            EXPECT_EQ(alerts.size(), alertsBefore);  // the reason is in the sheet, no wrong alert
            EXPECT_EQ(dump(store().path()), before);
            c().closePanel(panel);
        }
    }
}

TEST_F(SheetFailures, TheSameSheetSavesOnceThereIsRoomAndThePanelCloses) {
    c().showExtraPrompt(QStringLiteral("Spot"), std::nullopt);
    QPointer<PromptPanel> panel = c().adminPanel.data();
    Extra e;
    e.project = QStringLiteral("Spot");
    e.amount = 12;
    e.date = 1'780'000'000;
    inject(Fault::full);
    EXPECT_FALSE(c().saveExtraValue(QStringLiteral("Spot"), e));
    ASSERT_TRUE(panel);
    const QSize grown = panel->size();
    shoot(panel, QStringLiteral("extra-full"));
    release();
    EXPECT_TRUE(c().saveExtraValue(QStringLiteral("Spot"), e));
    EXPECT_FALSE(panel && panel->isVisible());
    EXPECT_EQ(store().extras(QStringLiteral("Spot")).size(), 1u);
    EXPECT_GT(grown.height(), 0);
}

TEST_F(SheetFailures, ANewClientFromTheProjectSheetThatIsRefusedSaysWhy) {
    answer(0, QStringLiteral("Northwind"));
    answer(0, QStringLiteral("70"));
    inject(Fault::full);
    EXPECT_FALSE(c().promptNewClient());
    release();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back().title, QStringLiteral("Couldn't add \u201CNorthwind\u201D"));
    EXPECT_EQ(alerts.back().message, QStringLiteral("The disk is full."));
    EXPECT_EQ(store().clients().size(), 1u);
}

TEST_F(SheetFailures, ANoteWindowTheStoreRefusesStaysOpenWithItsText) {
    c().openNotes(QStringLiteral("Spot"));
    QPointer<QWidget> window = c().noteWindows[QStringLiteral("Spot")];
    ASSERT_TRUE(window);
    auto* editor = window->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(editor);
    editor->setPlainText(QStringLiteral("Logo bigger"));
    inject(Fault::full);
    window->close();
    EXPECT_TRUE(window->isVisible());  // closing would lose the text
    EXPECT_EQ(c().noteWindows.count(QStringLiteral("Spot")), 1u);
    release();
    window->close();
    EXPECT_FALSE(window && window->isVisible());
    EXPECT_EQ(store().note(QStringLiteral("Spot")), QStringLiteral("Logo bigger"));
}

TEST_F(SheetFailures, TheProjectDetailsSaveLandsWholeOrNotAtAll) {
    // Filled in through the sheet's form and saved while the disk fills up after 0, 1, 2 …
    // writes: every refused press leaves the sheet open with the reason and nothing stored
    // (not even the colour), the press that goes through stores all of it and closes the sheet.
    for (const bool creating : {false, true}) {
        SCOPED_TRACE(creating ? "new project" : "existing project");
        const QString name = creating ? QStringLiteral("Trailer") : QStringLiteral("Spot");
        if (creating)
            c().showNewProject();
        else
            c().showBudgetPrompt(name, false, false);
        QPointer<PromptPanel> panel = c().budgetPanel.data();
        ASSERT_TRUE(panel);
        auto* form = panel->findChild<BudgetForm*>();
        ASSERT_TRUE(form);
        if (creating) form->setName(name);
        form->setClientID(clientID);
        form->setRate(QStringLiteral("95"));
        form->setRoundChoice(1);
        form->setRoundStep(15);
        form->setPreOn(true);
        form->setPreRate(QStringLiteral("60"));
        const int colourBefore = ProjectColors::index(name);
        const int colour = (colourBefore + 5) % 12;
        form->setColorIndex(colour);
        if (creating) {
            form->setFilmOn(true);  // seeds one shoot date
            ASSERT_EQ(form->shootDays().size(), 1u);
        }
        QCoreApplication::processEvents();  // the sheet follows the form
        const std::string before = dump(store().path());
        int allowed = 0;
        for (;; ++allowed) {
            ASSERT_LT(allowed, 500);
            disk.writesLeft = allowed;
            press(panel);
            disk.writesLeft = -1;
            if (!panel || !panel->isVisible()) break;
            ASSERT_EQ(panel->problem(), QStringLiteral("The disk is full")) << allowed;
            ASSERT_EQ(dump(store().path()), before) << "after " << allowed << " writes";
            ASSERT_EQ(ProjectColors::index(name), colourBefore);
        }
        EXPECT_GT(allowed, 0);
        const std::optional<ProjectInfo> info = store().projectInfo(name);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->clientID, clientID);
        EXPECT_EQ(info->rate, 95);
        EXPECT_EQ(info->roundMode, 15);
        EXPECT_TRUE(info->phases.preOn);
        EXPECT_EQ(info->phases.preRate, 60);
        EXPECT_EQ(ProjectColors::index(name), colour);
        EXPECT_EQ(store().manualEntries(name).size(), creating ? 1u : 0u);
    }
}

TEST_F(SheetFailures, AShootDateBefore1970IsRefusedInTheSheetWithItsReason) {
    AppDateField::setClock([this] { return clock; });
    const double kept = localAt(2026, 3, 12, 0);
    ASSERT_TRUE(store().addManual(QStringLiteral("Spot"), Category::filming, localAt(2026, 3, 12, 9),
                                  localAt(2026, 3, 12, 17), QString(), 400, true, 1.0));
    c().showBudgetPrompt(QStringLiteral("Spot"), false, false);
    QPointer<PromptPanel> panel = c().budgetPanel.data();
    ASSERT_TRUE(panel);
    auto* form = panel->findChild<BudgetForm*>();
    auto* sheet = panel->findChild<ProjectDetailsSheet*>();
    ASSERT_TRUE(form && sheet);
    ASSERT_EQ(form->shootDays().size(), 1u);
    form->setFilmOn(true);
    const std::string before = dump(store().path());
    const QString reason = QStringLiteral("Time before 1970 can't be counted. Pick a later date.");

    // A stored day moved to 1969 keeps its date; a new day in 1969 is not added.
    form->setShootDay(form->shootDays().front().id, localAt(1969, 12, 31));
    EXPECT_EQ(form->shootDays().front().day, kept);
    EXPECT_EQ(form->shootProblem(), reason);
    form->setPickDay(localAt(1969, 7, 20));
    form->addShootDay();
    EXPECT_EQ(form->shootDays().size(), 1u);
    EXPECT_EQ(dump(store().path()), before);
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->shootProblemText());
    EXPECT_TRUE(sheet->shootProblemText()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->shootProblemText()->text(), reason);
    shoot(panel, QStringLiteral("shoot-1969"));

    // A day that counts goes through and the reason goes away.
    form->setPickDay(localAt(2026, 3, 13));
    form->addShootDay();
    EXPECT_EQ(form->shootDays().size(), 2u);
    EXPECT_TRUE(form->shootProblem().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->shootProblemText()->isVisibleTo(sheet));
    EXPECT_EQ(store().manualEntries(QStringLiteral("Spot")).size(), 2u);
    AppDateField::setClock(nullptr);
}

TEST_F(SheetFailures, AShootDateTheStoreRefusesStaysAsStoredWithTheReason) {
    ASSERT_TRUE(store().addManual(QStringLiteral("Spot"), Category::filming, localAt(2026, 3, 12, 9),
                                  localAt(2026, 3, 12, 17), QString(), 400, true, 1.0));
    c().showBudgetPrompt(QStringLiteral("Spot"), false, false);
    auto* form = c().budgetPanel->findChild<BudgetForm*>();
    ASSERT_TRUE(form);
    const std::string before = dump(store().path());
    inject(Fault::full);
    form->setShootTime(form->shootDays().front().id, true, localAt(2026, 3, 12, 8));
    form->setPickDay(localAt(2026, 3, 14));
    form->addShootDay();
    release();
    EXPECT_EQ(form->shootProblem(), QStringLiteral("The disk is full"));
    EXPECT_EQ(form->shootDays().size(), 1u);
    EXPECT_EQ(form->shootDays().front().from, localAt(2026, 3, 12, 9));
    EXPECT_EQ(dump(store().path()), before);
}
