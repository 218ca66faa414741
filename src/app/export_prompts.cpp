// The export command (PDF overview or CSV of one project) and the report logo pick.

#include "app/app_controller.h"

#include "foundation/client_logos.h"
#include "foundation/text_helpers.h"
#include "foundation/whole_file.h"
#include "model/app_model.h"
#include "report/report_data.h"
#include "report/report_pdf.h"
#include "ui/sheets/export_sheet.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

namespace {

AlertSpec notice(const QString& title, const QString& message) {
    AlertSpec spec;
    spec.style = AlertSpec::Style::warning;
    spec.title = title;
    spec.message = message;
    spec.buttons = {QStringLiteral("OK")};
    return spec;
}

}  // namespace

void AppController::exportCSV(const QString& project) {
    if (adminPanel) closePanel(adminPanel);
    PromptPanel* panel = makePanel(adminPanel, QStringLiteral("Export"));
    auto* form = new ExportForm(project, panel);
    QPointer<AppController> self(this);
    QPointer<ExportForm> weakForm(form);
    QPointer<PromptPanel> weakPanel(panel);
    auto onSave = [self, weakForm, weakPanel, project] {
        if (!weakForm) return;
        const bool pdf = weakForm->pdf();
        const ReportOptions options = weakForm->options();
        if (self && weakPanel) self->closePanel(weakPanel);
        // The switches are remembered for both formats.
        options.save();
        if (!self) return;
        if (pdf)
            self->savePDF(project, options);
        else
            self->saveCSV(project);
    };
    auto onCancel = [self, weakPanel] {
        if (self && weakPanel) self->closePanel(weakPanel);
    };
    panel->setContentView(fixedHosting(new ExportSheetView(form, onSave, onCancel)));
    adminPanel = panel;
    present(panel);
}

bool AppController::exportsTourProject(const QString& project) {
    // The export reads the user's own database, also during the tour: a demo project has no
    // time there, so it is said rather than written as an empty file.
    if (!model().demo() || store.projectInfo(project)) return false;
    alert(notice(QStringLiteral("Exports read your own data"),
                 QStringLiteral("The tour shows demo projects; an export reads your own database, where "
                                "\u201C%1\u201D has no time. Nothing was exported.")
                     .arg(project)));
    return true;
}

void AppController::savePDF(const QString& project, const ReportOptions& options) {
    if (exportRunning || exportsTourProject(project)) return;
    const double at = now();
    const double dpi = ReportPDF::screenDpi();
    saveFile(safeFileName(project) + QStringLiteral(" \u2013 overview.pdf"), QStringLiteral("PDF document (*.pdf)"),
             [project, options, at, dpi](Store& source) {
                 return ReportPDF::data(reportData(source, project, at), options, at, dpi);
             },
             notice(QStringLiteral("Couldn't make the PDF"),
                    QStringLiteral("Try the CSV export instead, and tell me what happened.")));
}

void AppController::saveCSV(const QString& project) {
    if (exportRunning || exportsTourProject(project)) return;
    saveFile(safeFileName(project) + QStringLiteral(" \u2013 time log.csv"),
             QStringLiteral("Comma-separated values (*.csv)"),
             [project](Store& source) -> std::optional<QByteArray> { return source.csvBytes(project); },
             AlertSpec{});
}

void AppController::saveFile(const QString& suggestedName, const QString& filter,
                             std::function<std::optional<QByteArray>(Store& store)> make, const AlertSpec& unmade) {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString suggested = desktop.isEmpty() ? suggestedName : desktop + QLatin1Char('/') + suggestedName;
    std::optional<QString> path;
    if (savePanel) {
        path = savePanel(suggested, filter);
    } else {
        QApplication::setActiveWindow(nullptr);
        const QString chosen = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Export"), suggested, filter);
        if (!chosen.isEmpty()) path = chosen;
    }
    if (!path || path->isEmpty() || exportRunning) return;

    // The worker owns all it uses (the copy of the store, the path, the outcome): the controller
    // may be gone by the time it ends.
    struct Outcome {
        bool made = false;
        std::optional<QString> error;  // the write's
        bool full = false;
        std::atomic<bool> done{false};
    };
    const auto outcome = std::make_shared<Outcome>();
    std::shared_ptr<Store> source = store.readCopy();
    const auto work = [outcome, make = std::move(make), target = *path](Store& from) {
        if (std::optional<QByteArray> bytes = make(from)) {
            outcome->made = true;
            errno = 0;
            outcome->error = writeWholeFile(target, *bytes);
            // Qt names a full disk "Unknown error": it is said in words.
            outcome->full = outcome->error && (errno == ENOSPC || errno == EDQUOT);
        }
        outcome->done.store(true);
    };

    QPointer<AppController> self(this);
    if (source) {
        exportRunning = true;
        QProgressDialog busy;
        setUpBusyWindow(busy, QStringLiteral("Exporting \u201C%1\u201D\u2026").arg(QFileInfo(*path).fileName()), 0);
        busy.setValue(0);

        QEventLoop loop;
        QTimer poll;
        poll.setInterval(30);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, outcome] {
            if (outcome->done.load()) loop.quit();
        });
        std::thread worker([work, source, starting = exportWorkerStarting] {
            if (starting) starting();
            work(*source);
        });
        poll.start();
        if (!outcome->done.load()) loop.exec();
        // Leaving the loop early (the application quits) still waits for the worker: it ends
        // soon, and its file is then whole or absent.
        worker.join();
        poll.stop();
        busy.reset();
        busy.hide();
        if (!self) return;
        exportRunning = false;
    } else {
        // No second connection (a store that is not usable): its empty answers come at once.
        work(store);
    }
    if (!outcome->made) {
        if (!unmade.title.isEmpty()) alert(unmade);
        return;
    }
    if (outcome->error)
        alert(notice(QStringLiteral("Couldn't export"),
                     outcome->full ? Store::problemText(Store::WriteProblem::full) : *outcome->error));
}

bool AppController::pickReportLogo() {
    // Every format the logo loader reads: images, SVG and PDF documents.
    const QString filter = QStringLiteral("Images (%1)")
                               .arg(ClientLogos::filePatterns().join(QLatin1Char(' ')));
    std::optional<QString> path;
    if (openPanel) {
        path = openPanel(QStringLiteral("Logo for reports"), filter);
    } else {
        const QString chosen = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Logo for reports"), QString(), filter);
        if (!chosen.isEmpty()) path = chosen;
    }
    if (!path || path->isEmpty()) return false;
    // Read in a helper process within a time and memory limit; the event loop turns meanwhile.
    const std::optional<QImage> image = ClientLogos::loadPicked(*path);
    if (!image || !ReportLogo::save(*image)) return false;
    model().setSettingsTick(model().settingsTick() + 1);
    return true;
}
