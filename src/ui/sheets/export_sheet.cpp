/*
 * Shows the choice between a PDF and a CSV export and the switches for what the PDF includes.
 * ExportForm holds both as the shared state: tiles and switches read it through callbacks and
 * write it through setPdf and setOptions, which emit changed. That leads back to
 * ExportSheetView::sync(), which redraws the tiles, swaps the cards and renames the save button.
 * The controls therefore don't update each other. Saving itself is left to the onSave callback,
 * which has to read the form.
 */
#include "ui/sheets/export_sheet.h"

#include "foundation/category.h"
#include "foundation/desktop_words.h"
#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/press_style.h"
#include "ui/kit/shadow_layer.h"
#include "ui/kit/sheet_card.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_scaffold.h"
#include "ui/kit/symbols.h"
#include "ui/sheets/sheet_parts.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>

// Starts from the saved report options, held as a copy: the setters below change that copy and do
// not write it back.
ExportForm::ExportForm(const QString& name, QObject* parent)
    : QObject(parent), project(name), options_(ReportOptions::saved()) {}

void ExportForm::setPdf(bool on) {
    pdf_ = on;
    emit changed();
}

void ExportForm::setOptions(const ReportOptions& options) {
    options_ = options;
    emit changed();
}

namespace {

// One of the two choices: its symbol, title and description, ticked while chosen. The whole
// look, the description included, is drawn by the tile, so that it lifts, grows and glows as
// one piece while hovered.
class ExportTile : public PressStyle {
public:
    static constexpr double pad = 13, titleHeight = 22, gap = 7;
    static constexpr double hoverScale = 1.012, hoverLift = 1.5;

    // The state and the action come in as callbacks, so the tile keeps no chosen flag that could
    // drift from the form. It asks on_ each time it draws.
    ExportTile(QString icon, QColor tint, QString title, QString sub, std::function<bool()> on,
               std::function<void()> action)
        : PressStyle(150, 30), icon_(std::move(icon)), tint_(std::move(tint)), title_(std::move(title)),
          sub_(std::move(sub)), on_(std::move(on)) {
        setAction(std::move(action));
        setCursor(Qt::PointingHandCursor);
        // The title and description are painted, not labels, so a screen reader learns them only
        // from these two lines.
        setAccessibleName(title_);
        setAccessibleDescription(sub_);
        // The width stretches with the row while the height follows from it through
        // heightForWidth(), since the description wraps into more lines on a narrow tile.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QString sub() const { return sub_; }
    // The description's height at a tile width (it wraps, as many lines as it needs).
    double subHeight(double width) const {
        const QFontMetricsF fm(subFont());
        // The box is 10000 high so that the text is never cut short while measured. The width is
        // kept at 1 or more for tiles narrower than the two pads together.
        return fm.boundingRect(QRectF(0, 0, std::max(1.0, width - 2 * pad), 1e4), subFlags, sub_).height();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        // The fixed parts add up to 13 + 22 + 7 + 13 = 55. A description 28 high gives 83 and is
        // raised to 96; one 56 high gives 111. Rounding up keeps the last line from losing part of
        // a pixel.
        return std::max(96, int(std::ceil(pad + titleHeight + gap + subHeight(w) + pad)));
    }
    QSize sizeHint() const override { return QSize(205, heightForWidth(205)); }
    QSize minimumSizeHint() const override { return QSize(120, heightForWidth(205)); }
    // Needed because the tile can't notice by itself that the form changed; sync() calls it.
    void refreshLook() { refresh(); }
    // The scale and upward offset the drawing has now (1 and 0 at rest).
    double scale() const { return 1.0 + (hoverScale - 1.0) * hoverProgress(); }
    double lift() const { return hoverLift * hoverProgress(); }

protected:
    void drawButton(QPainter& p, const QRectF& frame) override {
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = on_();
        const double hover = hoverProgress();
        // Moves the origin to the centre, scales, and moves back, so the tile grows evenly on all
        // sides instead of from its top left corner. The lift is part of the first move. Fully
        // hovered, a tile 205 wide grows by about 2.5 and rises by 1.5. Everything drawn after
        // this follows along.
        p.translate(frame.center() + QPointF(0, -lift()));
        p.scale(scale(), scale());
        p.translate(-frame.center());
        // Half of the 1.5 outline lies outside its path, so the inset of 0.75 keeps the outline
        // within the frame.
        const QRectF r = frame.adjusted(0.75, 0.75, -0.75, -0.75);
        // Painted before the fill, so that the tile covers the inner part of the glow.
        if (hover > 0) Shadow::paint(p, r, 12, 11, QPointF(0, 0), KitPaint::faded(Theme::glow(), hover));
        const QPainterPath path = KitPaint::continuousRect(r, 12);
        QColor fill;
        if (on) {
            fill = Theme::pause();
            // The chosen tile gets a thin tint, from 0.12 at rest to 0.17 when fully hovered.
            fill.setAlphaF(float(0.12 + 0.05 * hover));
        } else {
            fill = KitPaint::mix(Theme::well(), Theme::chipHover(), hover);
        }
        p.fillPath(path, fill);
        p.setPen(on ? QPen(Theme::pause(), 1.5)
                    : QPen(KitPaint::mix(Theme::border(), Theme::borderHover(), hover), 1));
        p.drawPath(path);
        Symbols::draw(p, QRectF(r.left() + pad, r.top() + pad, 20, 20), icon_, 15, tint_);
        p.setFont(KitFont::font(13.5, QFont::Bold));
        p.setPen(Theme::text());
        // The title starts 42 from the left edge and ends 38 from the right. The tick takes the
        // last 27 of those, which leaves a gap of 11 between them.
        p.drawText(QRectF(r.left() + pad + 20 + 9, r.top() + pad, r.width() - 80, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   title_);
        if (on)
            Symbols::draw(p, QRectF(r.right() - pad - 14, r.top() + 16, 14, 14), QStringLiteral("checkmark"), 10,
                          Theme::pause(), true);
        p.setFont(subFont());
        p.setPen(Theme::muted());
        // Uses the frame and not the inset r, so the text wraps at the same width that subHeight()
        // measured. The rectangle reaches below the tile, but the tile is already as high as the
        // text needs.
        p.drawText(QRectF(frame.left() + pad, frame.top() + pad + titleHeight + gap, frame.width() - 2 * pad,
                          frame.height()),
                   subFlags, sub_);
    }

private:
    static constexpr int subFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    static QFont subFont() { return KitFont::font(11); }

    QString icon_;
    QColor tint_;
    QString title_;
    QString sub_;
    std::function<bool()> on_;
};

// The row has no parent yet; the card it is added to takes it over. The texts get all the spare
// width, which puts the switches of all rows in one line at the right edge.
QWidget* switchRow(const QString& title, const QString& description, SheetSwitch* toggle) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new KitLabel(title, KitFont::font(13), Theme::text));
    texts->addWidget(new WrapText(description, KitFont::font(10), Theme::dim, 300));
    h->addLayout(texts, 1);
    h->addSpacing(8);
    h->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

ExportSheetView::ExportSheetView(ExportForm* form, std::function<void()> onSave, std::function<void()> onCancel,
                                 QWidget* parent)
    : QWidget(parent), form_(form) {
    auto* header = new SheetHeader(QStringLiteral("Export"), form->project);
    auto* leading = new KitLabel(QStringLiteral("Choose where to save it next."), KitFont::font(11), Theme::dim);
    footer_ = new SheetFooter(QStringLiteral("Cancel"), QStringLiteral("Save PDF"), true, leading, true, true,
                              std::move(onCancel), std::move(onSave));
    auto* scaffold = new SheetScaffold(460, header, footer_);

    // The callbacks below capture this plain pointer, so the form has to live at least as long as
    // the sheet's controls.
    ExportForm* f = form;
    auto* tiles = new QWidget;
    auto* tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(10);
    pdfTile_ = new ExportTile(QStringLiteral("doc.richtext"), colorFromHex(0xFF8A3D), QStringLiteral("PDF overview"),
                              QStringLiteral("One page: what it cost, where the time went, day by day. Your name and "
                                             "logo on top."),
                              [f] { return f->pdf(); }, [f] { f->setPdf(true); });
    csvTile_ = new ExportTile(
        QStringLiteral("tablecells"), Theme::positive(), QStringLiteral("CSV \u00B7 raw data"),
        DesktopWords::adapt(QStringLiteral("Every session as plain data for Excel or Numbers. No design, "
                                           "nothing left out.")),
        [f] { return !f->pdf(); }, [f] { f->setPdf(false); });
    // Equal stretch makes both tiles the same width. The vertical alignment lets each keep its own
    // height, so they can differ when one description takes more lines.
    tileRow->addWidget(pdfTile_, 1, Qt::AlignVCenter);
    tileRow->addWidget(csvTile_, 1, Qt::AlignVCenter);
    scaffold->addSection(tiles);

    auto* include = new SheetCard(QStringLiteral("Include"), std::nullopt, 212);
    // One line of the table makes one switch. The member pointer says which bool of ReportOptions
    // it belongs to, so another bool option needs only another line here.
    struct Row {
        const char* title;
        const char* description;
        bool ReportOptions::*field;
    };
    const Row rows[] = {
        {"Day by day", "One row per day worked, or per week on a long project", &ReportOptions::dayByDay},
        {"Where the time went", "The donut and the split per task", &ReportOptions::timeSplit},
        {"Revisions", "How much time each round of notes took", &ReportOptions::revisions},
        {"Extras", "Driving, parking, travel, gear rental", &ReportOptions::extras},
        {"Show my rates", "Off: only the totals, no \u20AC/h", &ReportOptions::showRates},
    };
    for (const Row& row : rows) {
        // Copied out because the callbacks outlive the table, which is gone when the constructor
        // returns.
        auto field = row.field;
        auto* toggle = new SheetSwitch(Binding<bool>{[f, field] { return f->options().*field; },
                                                     [f, field](const bool& on) {
                                                         // Options are set as a whole: take the current ones,
                                                         // change one field and put them back. The other
                                                         // switches keep their values, and changed is emitted
                                                         // once.
                                                         ReportOptions o = f->options();
                                                         o.*field = on;
                                                         f->setOptions(o);
                                                     }});
        // The visible title is a separate label, so the switch needs the name itself for screen
        // readers.
        toggle->setAccessibleName(QString::fromUtf8(row.title));
        switches_.push_back(toggle);
        include->addWidget(switchRow(QString::fromUtf8(row.title), QString::fromUtf8(row.description), toggle));
    }
    includeCard_ = include;
    scaffold->addSection(include);
    auto* note = new WrapText(QStringLiteral("Your name, logo and accent colour come from Settings \u203A Reports."),
                              KitFont::font(10.5), Theme::dim, 420);
    note->setContentsMargins(4, 0, 4, 0);
    includeNote_ = note;
    scaffold->addSection(note);

    auto* csv = new SheetCard(std::nullopt, std::nullopt, 212);
    csv->addWidget(new WrapText(
        DesktopWords::adapt(QStringLiteral("The CSV holds everything, exactly as tracked: a day summary, "
                                           "every session with its revision and how it "
                                           "ended, totals per task and per revision, the cost per phase, and "
                                           "the extras. Columns are separated by "
                                           "\u201C;\u201D so it opens straight away in Excel and Numbers.")),
        KitFont::font(11.5), Theme::muted, 410));
    // Takes up spare height, so the text stays at the top of a card that is taller than it.
    csv->contentLayout()->addStretch(1);
    csvCard_ = csv;
    scaffold->addSection(csv);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold);
    // Comes last because sync() uses the footer, both tiles, the cards and the switches, and all
    // of them must exist by then.
    SheetParts::syncOn(f, this, [this] { sync(); });
}

void ExportSheetView::sync() {
    const bool pdf = form_->pdf();
    footer_->setPrimaryTitle(pdf ? QStringLiteral("Save PDF") : QStringLiteral("Save CSV"));
    // The casts hold because the constructor puts an ExportTile into both members. The class is
    // local to this file.
    static_cast<ExportTile*>(pdfTile_)->refreshLook();
    static_cast<ExportTile*>(csvTile_)->refreshLook();
    // Both sets of sections are always in the scaffold and only their visibility changes, so the
    // switches keep their state while CSV is chosen.
    includeCard_->setVisible(pdf);
    includeNote_->setVisible(pdf);
    csvCard_->setVisible(!pdf);
    for (SheetSwitch* s : switches_) s->sync();
}
