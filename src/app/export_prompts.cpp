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
#include <QFileDialog>
#include <QStandardPaths>

#include <cerrno>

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
    if (exportsTourProject(project)) return;
    const ReportData data = reportData(store, project, now());
    const std::optional<QByteArray> pdf = ReportPDF::data(data, options, now());
    if (!pdf) {
        alert(notice(QStringLiteral("Couldn't make the PDF"),
                     QStringLiteral("Try the CSV export instead, and tell me what happened.")));
        return;
    }
    const QByteArray bytes = *pdf;
    saveFile(safeFileName(project) + QStringLiteral(" \u2013 overview.pdf"), QStringLiteral("PDF document (*.pdf)"),
             [bytes](const QString& path) { return writeWholeFile(path, bytes); });
}

void AppController::saveCSV(const QString& project) {
    if (exportsTourProject(project)) return;
    const QByteArray bytes = store.csv(project).toUtf8();
    saveFile(safeFileName(project) + QStringLiteral(" \u2013 time log.csv"),
             QStringLiteral("Comma-separated values (*.csv)"),
             [bytes](const QString& path) { return writeWholeFile(path, bytes); });
}

void AppController::saveFile(const QString& suggestedName, const QString& filter,
                             const std::function<std::optional<QString>(const QString& path)>& write) {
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
    if (!path || path->isEmpty()) return;
    errno = 0;
    if (const std::optional<QString> error = write(*path)) {
        // Qt names a full disk "Unknown error": say it in words.
        const bool full = errno == ENOSPC || errno == EDQUOT;
        alert(notice(QStringLiteral("Couldn't export"), full ? Store::problemText(Store::WriteProblem::full) : *error));
    }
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
    const std::optional<QImage> image = ClientLogos::load(*path);
    if (!image || !ReportLogo::save(*image)) return false;
    model().setSettingsTick(model().settingsTick() + 1);
    return true;
}
