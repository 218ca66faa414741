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

// A formatter kept open while its key (locale, currency) stays: opening one costs about a
// hundred times a number written with it, and the live project's lines are written every
// second. None when ICU refuses the set-up.
class KeptFormat {
  public:
    template <typename Make>
    UNumberFormat* get(const QString& key, Make make) {
        if (!made_ || key != key_) {
            format_ = make();
            key_ = key;
            made_ = true;
        }
        return format_.get();
    }

  private:
    QString key_;
    bool made_ = false;
    FormatPtr format_;
};

// The decimal format without grouping and with "," as the decimal mark.
UNumberFormat* plainFormat() {
    thread_local KeptFormat kept;
    return kept.get(userLocaleName(), []() -> FormatPtr {
        FormatPtr f = openFormat(UNUM_DECIMAL);
        if (!f) return nullptr;
        unum_setAttribute(f.get(), UNUM_GROUPING_USED, 0);
        if (!setSymbol(f.get(), UNUM_GROUPING_SEPARATOR_SYMBOL, QString()) ||
            !setSymbol(f.get(), UNUM_DECIMAL_SEPARATOR_SYMBOL, QStringLiteral(",")))
            return nullptr;
        return f;
    });
}

// The currency format of the chosen currency (a three-letter code).
UNumberFormat* currencyFormat() {
    thread_local KeptFormat kept;
    const QString code = Settings::shared().currency().toUpper();
    return kept.get(userLocaleName() + QLatin1Char(' ') + code, [&code]() -> FormatPtr {
        if (code.size() != 3) return nullptr;
        FormatPtr f = openFormat(UNUM_CURRENCY);
        if (!f) return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        unum_setTextAttribute(f.get(), UNUM_CURRENCY_CODE, reinterpret_cast<const UChar*>(code.utf16()), 3,
                              &status);
        if (U_FAILURE(status)) return nullptr;
        return f;
    });
}

QString count(qint64 n, const QString& one) {
    return QString::number(n) + QLatin1Char(' ') + one + (n == 1 ? QString() : QStringLiteral("s"));
}

// The digits a rate per distance unit needs to be written exactly: 2, or more up to 4
// (0.125 keeps its third digit, so 1 km at 0.125 still multiplies out to 0.13).
int rateDecimals(double rate) {
    for (int d = 2; d < 4; ++d) {
        const double scale = std::pow(10.0, d);
        if (std::abs(std::round(rate * scale) - rate * scale) < 1e-6) return d;
    }
    return 4;
}

double roundedTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Whether a distance at a rate, as the line writes them, comes to the amount in cents.
bool multipliesOut(double distance, double rate, double amount) {
    const double qty = std::round(distance * 100.0) / 100.0;
    const double r = roundedTo(rate, rateDecimals(rate));
    return std::llround(qty * r * 100.0) == std::llround(amount * 100.0);
}

double tripDistance(const Extra& e) { return e.returnTrip ? 2 * e.distance : e.distance; }

// One driving line over extras that share a rate per distance unit (0 = no rate).
InvoiceLine drivingLine(const QString& id, const std::vector<const Extra*>& trips, double rate) {
    double distance = 0;
    double amount = 0;
    for (const Extra* e : trips) {
        distance += tripDistance(*e);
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
        const int decimals = rateDecimals(rate);
        l.rateText = exactMoney(rate, decimals);
        l.rateCopy = plainNumber(rate, decimals);
    }
    return l;
}

// The driving lines: one at the first stored rate while that rate accounts for every
// stored amount; otherwise one line per stored rate, of the trips whose stored amount is
// their distance at that rate, and one line without a rate of the trips whose amount is
// not (or that have no rate). Every line with a rate multiplies out to its stored amount.
void addDrivingLines(std::vector<InvoiceLine>& out, const QString& id, const std::vector<const Extra*>& trips) {
    double first = 0;
    double distance = 0, amount = 0;
    for (const Extra* e : trips) {
        if (!(first > 0) && e->distanceRate > 0) first = e->distanceRate;
        distance += tripDistance(*e);
        amount += e->amount;
    }
    if (!(first > 0) || multipliesOut(distance, first, amount)) {
        out.push_back(drivingLine(id, trips, first));
        return;
    }
    std::vector<std::pair<double, std::vector<const Extra*>>> byRate;
    for (const Extra* e : trips) {
        const bool fits = e->distanceRate > 0 && multipliesOut(tripDistance(*e), e->distanceRate, e->amount);
        const double r = fits ? e->distanceRate : 0.0;
        auto it = std::find_if(byRate.begin(), byRate.end(), [r](const auto& g) { return g.first == r; });
        if (it == byRate.end())
            byRate.push_back({r, {e}});
        else
            it->second.push_back(e);
    }
    // Amounts rounded trip by trip may add up to a cent off the summed distance at the rate:
    // such trips get a line each.
    std::vector<std::pair<double, std::vector<const Extra*>>> groups;
    for (auto& [r, group] : byRate) {
        double d = 0, a = 0;
        for (const Extra* e : group) {
            d += tripDistance(*e);
            a += e->amount;
        }
        if (!(r > 0) || multipliesOut(d, r, a))
            groups.push_back({r, group});
        else
            for (const Extra* e : group) groups.push_back({r, {e}});
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        const QString lineID = i == 0 ? id : id + QLatin1Char('-') + QString::number(i + 1);
        out.push_back(drivingLine(lineID, groups[i].second, groups[i].first));
    }
}

}  // namespace

QString InvoiceLine::tabbed() const {
    const QChar tab = QLatin1Char('\t');
    return name + tab + qtyCopy + tab + rateCopy + tab + plainNumber(amount, 2);
}

QString plainNumber(double value, int decimals) {
    if (UNumberFormat* f = plainFormat())
        if (auto text = formatWith(f, value, decimals)) return *text;
    return QString::number(value, 'f', decimals);
}

QString qtyNumber(double value) {
    const double rounded = std::round(value * 100.0) / 100.0;
    if (rounded == std::trunc(rounded) && std::abs(rounded) < 9.2e18)
        return QString::number(static_cast<qint64>(rounded));
    return plainNumber(rounded, 2);
}

QString exactMoney(double amount) { return exactMoney(amount, 2); }

QString exactMoney(double amount, int decimals) {
    if (UNumberFormat* f = currencyFormat())
        if (auto text = formatWith(f, amount, decimals)) return *text;
    return currencySymbol() + plainNumber(amount, decimals);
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
            addDrivingLines(out, id, ofKind);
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
