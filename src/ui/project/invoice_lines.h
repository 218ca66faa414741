#pragma once

// The lines of a project's "To invoice" card: one per phase worth invoicing and one per
// kind of extra, each with the texts the card shows and plain copy-ready texts for a
// spreadsheet or an invoicing tool. Also the number texts and the clipboard step the
// card uses.

#include "store/cost_model.h"
#include "store/records.h"

#include <QColor>
#include <QString>

#include <vector>

struct InvoiceLine {
    QString id;      // "phase-<name>" or "extra-<kind>", unique within one list
    QString name;    // first field of the copied line
    QString detail;  // small second line under the name
    QColor color;
    QString qtyText;
    QString qtyUnit;   // "h", "days", "km", "mi" or "×"
    QString qtyCopy;   // empty: the quantity cannot be copied on its own
    QString rateText;  // money text; empty without a rate
    QString rateCopy;  // plain number; empty without a rate
    double amount = 0;

    // name, quantity, rate and amount separated by tabs; always four fields.
    QString tabbed() const;

    bool operator==(const InvoiceLine&) const = default;
};

// The value with exactly `decimals` fraction digits, "," as the decimal mark and no
// grouping (234,50; 12; 1250,00), rounded half to even.
QString plainNumber(double value, int decimals);
// A quantity rounded to hundredths: a whole number without decimals (3, 120), any other
// with exactly two (2,50).
QString qtyNumber(double value);
// The amount in the preferences' currency with exactly two fraction digits (or `decimals`).
QString exactMoney(double amount);
QString exactMoney(double amount, int decimals);
// Replaces the clipboard's contents with the text.
void copyToClipboard(const QString& text);

// Phase lines in cost order, then one line per kind of extra in kind order. Driving
// extras whose stored amounts the first rate does not account for are split into one line
// per stored rate (written with the digits it has, up to 4), so that every line's quantity
// × rate is its stored amount; trips whose amount is not their distance at their rate share
// a line without a rate.
std::vector<InvoiceLine> invoiceLines(const ProjectCost& cost, const std::vector<Extra>& extras);
