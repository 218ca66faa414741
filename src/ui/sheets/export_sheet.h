#pragma once

// The export sheet: the PDF overview or the CSV of one project and, for the PDF, the sections
// to include. It writes nothing itself; the controller reads the form when Save is pressed.

#include "report/report_data.h"

#include <QObject>
#include <QWidget>

#include <functional>

class SheetFooter;
class SheetSwitch;

class ExportForm : public QObject {
    Q_OBJECT
public:
    explicit ExportForm(const QString& project, QObject* parent = nullptr);

    const QString project;

    bool pdf() const { return pdf_; }
    void setPdf(bool on);
    const ReportOptions& options() const { return options_; }
    void setOptions(const ReportOptions& options);

signals:
    void changed();

private:
    bool pdf_ = true;
    ReportOptions options_;
};

class ExportSheetView : public QWidget {
    Q_OBJECT
public:
    ExportSheetView(ExportForm* form, std::function<void()> onSave, std::function<void()> onCancel,
                    QWidget* parent = nullptr);

    void sync();
    ExportForm* form() const { return form_; }
    SheetFooter* footer() const { return footer_; }
    QWidget* pdfTile() const { return pdfTile_; }
    QWidget* csvTile() const { return csvTile_; }
    QWidget* includeCard() const { return includeCard_; }
    QWidget* csvCard() const { return csvCard_; }
    // The switches in the order of the sheet: day by day, time split, revisions, extras, rates.
    const std::vector<SheetSwitch*>& switches() const { return switches_; }

private:
    ExportForm* form_;
    SheetFooter* footer_ = nullptr;
    QWidget* pdfTile_ = nullptr;
    QWidget* csvTile_ = nullptr;
    QWidget* includeCard_ = nullptr;
    QWidget* includeNote_ = nullptr;
    QWidget* csvCard_ = nullptr;
    std::vector<SheetSwitch*> switches_;
};
