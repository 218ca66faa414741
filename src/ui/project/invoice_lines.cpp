#include "ui/project/invoice_lines.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/settings.h"
#include "store/extras.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>

#include <unicode/unum.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct FormatCloser {
    void operator()(UNumberFormat* f) const { unum_close(f); }
};
using FormatPtr = std::unique_ptr<UNumberFormat, FormatCloser>;

FormatPtr openFormat(UNumberFormatStyle style) {
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = userLocaleName().toLatin1();
    FormatPtr f(unum_open(style, nullptr, 0, name.constData(), nullptr, &status));
    if (U_FAILURE(status)) return nullptr;
    return f;
}

std::optional<QString> formatWith(UNumberFormat* f, double value, int decimals) {
    unum_setAttribute(f, UNUM_MIN_FRACTION_DIGITS, decimals);
    unum_setAttribute(f, UNUM_MAX_FRACTION_DIGITS, decimals);
    unum_setAttribute(f, UNUM_ROUNDING_MODE, UNUM_ROUND_HALFEVEN);
    UErrorCode status = U_ZERO_ERROR;
    UChar buffer[128];
    const int32_t length = unum_formatDouble(f, value, buffer, 128, nullptr, &status);
    if (U_FAILURE(status) || length <= 0 || length > 128) return std::nullopt;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
}

bool setSymbol(UNumberFormat* f, UNumberFormatSymbol which, const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    unum_setSymbol(f, which, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &status);
    return U_SUCCESS(status);
}

QString count(qint64 n, const QString& one) {
    return QString::number(n) + QLatin1Char(' ') + one + (n == 1 ? QString() : QStringLiteral("s"));
}

// One driving line over extras that share a rate per distance unit (0 = no rate).
InvoiceLine drivingLine(const QString& id, const std::vector<const Extra*>& trips, double rate) {
    double distance = 0;
    double amount = 0;
    for (const Extra* e : trips) {
        distance += e->returnTrip ? 2 * e->distance : e->distance;
        amount += e->amount;
    }
    InvoiceLine l;
    l.id = id;
    l.name = label(ExtraKind::driving);
    l.detail = count(qint64(trips.size()), QStringLiteral("trip"));
    l.color = color(ExtraKind::driving);
    l.qtyText = l.qtyCopy = qtyNumber(distance);
    l.qtyUnit = DistanceUnit::shortLabel();
    l.amount = amount;
    if (rate > 0) {
        // An amount typed over the computed one: show the rate the amount works out at.
        if (distance > 0 && std::abs(distance * rate - amount) > 0.005) rate = amount / distance;
        l.rateText = exactMoney(rate);
        l.rateCopy = plainNumber(rate, 2);
    }
    return l;
}

}  // namespace

QString InvoiceLine::tabbed() const {
    const QChar tab = QLatin1Char('\t');
    return name + tab + qtyCopy + tab + rateCopy + tab + plainNumber(amount, 2);
}

QString plainNumber(double value, int decimals) {
    if (FormatPtr f = openFormat(UNUM_DECIMAL)) {
        unum_setAttribute(f.get(), UNUM_GROUPING_USED, 0);
        if (setSymbol(f.get(), UNUM_GROUPING_SEPARATOR_SYMBOL, QString()) &&
            setSymbol(f.get(), UNUM_DECIMAL_SEPARATOR_SYMBOL, QStringLiteral(",")))
            if (auto text = formatWith(f.get(), value, decimals)) return *text;
    }
    return QString::number(value, 'f', decimals);
}

QString qtyNumber(double value) {
    const double rounded = std::round(value * 100.0) / 100.0;
    if (rounded == std::trunc(rounded) && std::abs(rounded) < 9.2e18)
        return QString::number(static_cast<qint64>(rounded));
    return plainNumber(rounded, 2);
}

QString exactMoney(double amount) {
    if (FormatPtr f = openFormat(UNUM_CURRENCY)) {
        const QString code = Settings::shared().currency().toUpper();
        UErrorCode status = U_ZERO_ERROR;
        if (code.size() == 3) {
            unum_setTextAttribute(f.get(), UNUM_CURRENCY_CODE, reinterpret_cast<const UChar*>(code.utf16()),
                                  3, &status);
            if (U_SUCCESS(status))
                if (auto text = formatWith(f.get(), amount, 2)) return *text;
        }
    }
    return currencySymbol() + plainNumber(amount, 2);
}

void copyToClipboard(const QString& text) {
    if (QClipboard* board = QGuiApplication::clipboard()) {
        board->clear();
        board->setText(text);
    }
}

std::vector<InvoiceLine> invoiceLines(const ProjectCost& cost, const std::vector<Extra>& extras) {
    std::vector<InvoiceLine> out;
    for (const PhaseLine& p : cost.lines) {
        if (!(p.rate > 0) && !(p.used > 0.01)) continue;
        InvoiceLine l;
        l.id = QStringLiteral("phase-") + p.name;
        l.name = p.name;
        const QString tracked = p.byDay ? fmtDays(std::round(p.used * 10.0) / 10.0) : fmtHM(p.used * 3600.0);
        l.detail = QStringLiteral("tracked ") + tracked;
        if (p.isRounded()) l.detail += QStringLiteral(" · rounded up");
        l.color = color(p.category);
        l.qtyText = l.qtyCopy = qtyNumber(p.billed());
        l.qtyUnit = p.byDay ? QStringLiteral("days") : QStringLiteral("h");
        if (p.rate > 0) {
            l.rateText = exactMoney(p.rate);
            l.rateCopy = plainNumber(p.rate, 2);
        }
        l.amount = p.usedMoney();
        out.push_back(l);
    }

    for (ExtraKind kind : ExtraKinds::allCases) {
        std::vector<const Extra*> ofKind;
        for (const Extra& e : extras)
            if (e.kind == kind) ofKind.push_back(&e);
        if (ofKind.empty()) continue;
        const QString id = QStringLiteral("extra-") + rawValue(kind);

        if (kind == ExtraKind::driving) {
            // One line at the first positive rate while that rate accounts for the whole
            // amount; trips at other rates (or none) otherwise get lines of their own, in
            // the order their rates first occur.
            double first = 0;
            for (const Extra* e : ofKind)
                if (e->distanceRate > 0) {
                    first = e->distanceRate;
                    break;
                }
            InvoiceLine whole = drivingLine(id, ofKind, first);
            double distance = 0;
            for (const Extra* e : ofKind) distance += e->returnTrip ? 2 * e->distance : e->distance;
            if (!(first > 0) || std::abs(distance * first - whole.amount) <= 0.005) {
                out.push_back(whole);
                continue;
            }
            std::vector<std::pair<double, std::vector<const Extra*>>> byRate;
            for (const Extra* e : ofKind) {
                const double r = e->distanceRate > 0 ? e->distanceRate : 0.0;
                auto it =
                    std::find_if(byRate.begin(), byRate.end(), [r](const auto& g) { return g.first == r; });
                if (it == byRate.end())
                    byRate.push_back({r, {e}});
                else
                    it->second.push_back(e);
            }
            for (size_t i = 0; i < byRate.size(); ++i) {
                const QString lineID = i == 0 ? id : id + QLatin1Char('-') + QString::number(i + 1);
                out.push_back(drivingLine(lineID, byRate[i].second, byRate[i].first));
            }
            continue;
        }

        InvoiceLine l;
        l.id = id;
        l.name = label(kind);
        l.detail = count(qint64(ofKind.size()), QStringLiteral("item"));
        l.color = color(kind);
        l.qtyText = l.qtyCopy = QString::number(ofKind.size());
        l.qtyUnit = QStringLiteral("\u00D7");
        for (const Extra* e : ofKind) l.amount += e->amount;
        out.push_back(l);
    }
    return out;
}
