#pragma once

// "To invoice · all time": the invoice lines with quantity, rate and amount, the total,
// and copy buttons for single values, whole lines and everything, tab-separated. A copied
// target confirms itself in place for 1.4 s.

#include "ui/project/invoice_lines.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class CardBackground;
class KitLabel;
class PaintArea;
class AnimatedValue;
class QVBoxLayout;

class InvoiceCard : public QWidget {
    Q_OBJECT
  public:
    InvoiceCard(const std::vector<InvoiceLine>& lines, double total, QWidget* parent = nullptr);

    void setData(const std::vector<InvoiceLine>& lines, double total);
    const std::vector<InvoiceLine>& lines() const { return lines_; }
    double total() const { return total_; }

    // The text a target's copy puts on the clipboard; empty for an unknown or empty target.
    // Targets: "all", "total", a line's id, its id + "-qty" and + "-rate".
    QString copyText(const QString& copyID) const;
    // What a click on the target does: copy its text, then confirm it.
    void copy(const QString& copyID);
    // The target confirming now, and the line under the pointer.
    const std::optional<QString>& copied() const { return copied_; }
    // How far a target shows its confirmation: 0 its normal look … 1 confirmed. It eases in
    // over 0.12 s and back out over 0.2 s, while the one it took over from eases back.
    double confirmation(const QString& copyID) const;
    const std::optional<QString>& hovered() const { return hovered_; }
    void setHovered(const QString& lineID, bool inside);
    // Whether the whole-line button of a line is visible now.
    bool lineButtonShown(const QString& lineID) const;
    // The clickable cell of a target (none for a cell without copy text).
    PaintArea* target(const QString& copyID) const;

    // Runs work after `seconds` on the main queue; tests put their own clock in.
    using Scheduler = std::function<void(double seconds, std::function<void()> work)>;
    void setScheduler(Scheduler scheduler) { scheduler_ = std::move(scheduler); }

    static QString allText(const std::vector<InvoiceLine>& lines, double total);

    // The row of a line (tests: a line that stays keeps its row).
    QWidget* lineRow(const QString& lineID) const;

  private:
    // One line's row; its painted parts read the line by id when they paint.
    struct LineRow {
        QWidget* row = nullptr;
        PaintArea* qty = nullptr;
        PaintArea* rate = nullptr;
        KitLabel* name = nullptr;
        KitLabel* detail = nullptr;
        KitLabel* amount = nullptr;
    };
    void build();
    // Reconciles the rows with the lines by id and writes their texts and the total.
    // `before`: the lines shown until now, when the card was built already.
    void syncLines(const std::vector<InvoiceLine>* before = nullptr);
    LineRow makeRow(const QString& lineID);
    const InvoiceLine* line(const QString& lineID) const;
    void flash(const QString& copyID);
    void repaintTargets();
    PaintArea* copyButton(const QString& copyID, const QString& caption, const QString& help);
    PaintArea* copyValue(const QString& copyID, int width, std::function<void(QPainter&, const QRectF&)> content);
    // Makes a value cell copy `text`, or nothing when it is empty.
    void setCopyText(PaintArea* cell, const QString& copyID, const QString& text);

    std::vector<InvoiceLine> lines_;
    double total_ = 0;
    std::optional<QString> copied_;
    std::optional<QString> leaving_;  // the target easing back to its normal look
    AnimatedValue* coming_ = nullptr;
    AnimatedValue* going_ = nullptr;
    std::optional<QString> hovered_;
    Scheduler scheduler_;
    QVBoxLayout* rows_ = nullptr;
    QVBoxLayout* lineColumn_ = nullptr;
    std::map<QString, LineRow> lineRows_;
    KitLabel* totalValue_ = nullptr;
    PaintArea* totalButton_ = nullptr;
    std::map<QString, QPointer<PaintArea>> targets_;
    std::map<QString, QPointer<PaintArea>> lineButtons_;
};
