/*
 * Shows the lines to invoice with their total and copies a line, a quantity, a rate, the total or
 * everything to the clipboard. Each copyable spot has a string ID: copy turns it into text through
 * copyText, then flash starts the "copied" look that the paint functions read back through
 * confirmation. New data enters through setData, and syncLines matches rows to lines by ID and
 * refills what changed. Paint functions hold IDs and look their line up at each paint, so lines_
 * must be replaced before rows are synced or repainted.
 */
#include "ui/project/invoice_card.h"

#include "foundation/theme.h"
#include "ui/kit/card_background.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/pointer_cursor.h"
#include "ui/kit/symbols.h"
#include "ui/project/project_parts.h"
#include "ui/sheets/sheet_parts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace ProjectParts;

namespace {

// These share one ID space with the lines and are tested first in copyText, so a line with either
// ID could not be copied by its own button.
const QString kAll = QStringLiteral("all");
const QString kTotal = QStringLiteral("total");

void drawCopied(QPainter& p, const QRectF& r) {
    const QFont f = KitFont::font(10, QFont::DemiBold);
    const QString text = QStringLiteral("copied");
    const double w = Symbols::boxSize(9) + 3 + QFontMetricsF(f).horizontalAdvance(text);
    // Set from the right edge, to sit where the right-aligned value was: the check's box, a gap of
    // 3, then the word.
    const double x = r.right() - w;
    Symbols::draw(p, QRectF(x, r.top(), Symbols::boxSize(9), r.height()), QStringLiteral("checkmark"), 9,
                  Theme::pause(), true);
    p.setFont(f);
    p.setPen(Theme::pause());
    p.drawText(QRectF(x + Symbols::boxSize(9) + 3, r.top(), w, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
               text);
}

KitLabel* columnLabel(const QString& text, int width) {
    auto* l = new KitLabel(
        text.toUpper(), KitFont::tracked(8.5, QFont::DemiBold, KitFont::Design::monospaced, 1), Theme::dim);
    // A width of 0 leaves the label free to stretch. Fixed widths have to match the cells in
    // makeRow, or the captions no longer stand over their values.
    if (width > 0) {
        l->setFixedWidth(width);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return l;
}

}  // namespace

InvoiceCard::InvoiceCard(const std::vector<InvoiceLine>& lines, double total, QWidget* parent)
    : QWidget(parent), lines_(lines), total_(total) {
    // The delay goes through a replaceable function. This default ties the timer to the card, so
    // Qt drops the call once the card is destroyed; 1.4 seconds become 1400 milliseconds.
    scheduler_ = [this](double seconds, std::function<void()> work) {
        QTimer::singleShot(int(seconds * 1000), this, std::move(work));
    };
    // Two values, so that one confirmation can fade in while the one before it fades out. Both
    // have to exist before build, whose paint functions read them.
    coming_ = new AnimatedValue(nullptr);
    going_ = new AnimatedValue(nullptr);
    for (AnimatedValue* v : {coming_, going_}) {
        v->setParent(this);
        v->onChange = [this] { repaintTargets(); };
    }
    auto* outer = column(0, this);
    auto* card = new CardBackground(14, false, false, std::nullopt, this);
    outer->addWidget(card);
    rows_ = column(0, card);
    rows_->setContentsMargins(16, 14, 16, 14);
    build();
}

// Equal data returns before any widget is touched. The old lines are kept aside for the comparison
// in syncLines, and total_ is set first because syncLines writes the total's text.
void InvoiceCard::setData(const std::vector<InvoiceLine>& lines, double total) {
    if (lines == lines_ && total == total_) return;
    const std::vector<InvoiceLine> before = std::exchange(lines_, lines);
    total_ = total;
    syncLines(&before);
}

// The pointer leads into lines_ and is good only until setData replaces them, so callers use it at
// once and don't store it. An unknown ID gives null, which the paint functions test for.
const InvoiceLine* InvoiceCard::line(const QString& lineID) const {
    for (const InvoiceLine& l : lines_)
        if (l.id == lineID) return &l;
    return nullptr;
}

QWidget* InvoiceCard::lineRow(const QString& lineID) const {
    const auto it = lineRows_.find(lineID);
    return it == lineRows_.end() ? nullptr : it->second.row;
}

QString InvoiceCard::allText(const std::vector<InvoiceLine>& lines, double total) {
    QStringList parts;
    for (const InvoiceLine& l : lines) parts << l.tabbed();
    // The three tabs leave two empty columns between the word and the number, which puts the total
    // in the fourth column. plainNumber is used here, while the card itself shows exactMoney.
    return parts.join(QLatin1Char('\n')) + QStringLiteral("\nTotal\t\t\t") + plainNumber(total, 2);
}

QString InvoiceCard::copyText(const QString& id) const {
    if (id == kAll) return allText(lines_, total_);
    if (id == kTotal) return plainNumber(total_, 2);
    // A line's own ID means the whole line; the "-qty" and "-rate" endings pick one value. makeRow
    // and syncLines build the same endings, so a change to them has to be made in all three
    // places.
    for (const InvoiceLine& l : lines_) {
        if (id == l.id) return l.tabbed();
        if (id == l.id + QStringLiteral("-qty")) return l.qtyCopy;
        if (id == l.id + QStringLiteral("-rate")) return l.rateCopy;
    }
    return {};
}

void InvoiceCard::copy(const QString& id) {
    const QString text = copyText(id);
    // An unknown ID or an empty value leaves the clipboard as it was and shows no confirmation.
    if (text.isEmpty()) return;
    copyToClipboard(text);
    flash(id);
}

void InvoiceCard::flash(const QString& id) {
    // Copying the same target again skips this block, so its confirmation goes on from its present
    // value instead of starting over at 0.
    if (copied_ != id) {
        // The target confirming so far eases back from where its confirmation stands.
        if (copied_) {
            // The outgoing value must be read before coming_ is set to 0 below: a confirmation at
            // 0.6 then fades from 0.6 rather than vanishing. There is one slot for leaving, so a
            // third copy in quick succession cuts the first one's fade short.
            leaving_ = copied_;
            going_->setValue(coming_->value());
            going_->animateTo(0, 120);
        }
        copied_ = id;
        coming_->setValue(0);
    }
    coming_->animateTo(1, 120);
    repaintTargets();
    // The guarded pointer covers a scheduler that, unlike the default one, isn't bound to the
    // card's lifetime.
    QPointer<InvoiceCard> self(this);
    scheduler_(1.4, [self, id] {
        // By now another target may have been copied; its confirmation must not be ended by this
        // older call.
        if (!self || self->copied_ != id) return;
        self->leaving_ = self->copied_;
        self->copied_.reset();
        self->going_->setValue(self->coming_->value());
        self->coming_->setValue(0);
        self->going_->animateTo(0, 200);
        self->repaintTargets();
    });
}

double InvoiceCard::confirmation(const QString& id) const {
    // The order matters when a target is copied again while it fades out: it is then both copied_
    // and leaving_, and the incoming value counts.
    if (copied_ == id) return coming_->value();
    if (leaving_ == id) return going_->value();
    return 0;
}

void InvoiceCard::setHovered(const QString& lineID, bool inside) {
    if (inside)
        hovered_ = lineID;
    else if (hovered_ == lineID)
        hovered_.reset();
    repaintTargets();
}

bool InvoiceCard::lineButtonShown(const QString& lineID) const {
    // The button also stays visible after the pointer has left, until its confirmation has faded
    // out entirely.
    return hovered_ == lineID || copied_ == lineID || confirmation(lineID) > 0;
}

PaintArea* InvoiceCard::target(const QString& id) const {
    auto it = targets_.find(id);
    return it == targets_.end() ? nullptr : it->second.data();
}

void InvoiceCard::repaintTargets() {
    for (auto& [id, t] : targets_)
        if (t) t->update();
}

PaintArea* InvoiceCard::copyButton(const QString& id, const QString& caption, const QString& help) {
    auto* b = new PaintArea(this);
    const QFont f = KitFont::font(11, QFont::DemiBold);
    // The width is always measured for "Copy all", with 9 on each side of the content, so the
    // button doesn't change size when the word turns to "Copied". A longer caption would be cut
    // off.
    const double w =
        caption.isEmpty()
            ? 24
            : Symbols::boxSize(10) + 5 + QFontMetricsF(f).horizontalAdvance(QStringLiteral("Copy all")) + 18;
    b->setFixedSize(int(std::ceil(w)), 24);
    b->setToolTip(help);
    pointer(b);
    b->paint = [this, id, caption, f](QPainter& p, const QRectF& r) {
        // Hiding is done in painting alone, so the button keeps its place in the layout and the
        // columns don't shift. IDs outside lineButtons_, such as those of the total and "Copy
        // all", are always painted.
        if (lineButtons_.count(id) && !lineButtonShown(id)) return;
        const double on = confirmation(id);
        p.fillPath(KitPaint::continuousRect(r, 7), KitPaint::mix(Theme::chip(), KitPaint::faded(Theme::pause(), 0.18), on));
        const double box = Symbols::boxSize(10);
        // The normal look and the confirmation, each at its share.
        for (const bool confirmed : {false, true}) {
            // At a confirmation of 0.25 the normal look is drawn at 0.75 and the check at 0.25; a
            // look with no share is skipped.
            const double share = confirmed ? on : 1 - on;
            if (share <= 0) continue;
            p.setOpacity(share);
            const QColor c = confirmed ? Theme::pause() : Theme::muted();
            const QString symbol = confirmed ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
            if (caption.isEmpty()) {
                Symbols::draw(p, r, symbol, 10, c, true);
                continue;
            }
            Symbols::draw(p, QRectF(9, 0, box, r.height()), symbol, 10, c, true);
            p.setFont(f);
            p.setPen(c);
            p.drawText(QRectF(9 + box + 5, 0, r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       confirmed ? QStringLiteral("Copied") : caption);
        }
        p.setOpacity(1);
    };
    b->onClick = [this, id] { copy(id); };
    targets_[id] = b;
    return b;
}

PaintArea* InvoiceCard::copyValue(const QString& id, int width,
                                  std::function<void(QPainter&, const QRectF&)> content) {
    auto* cell = new PaintArea(this);
    cell->setFixedWidth(width);
    cell->setMinimumHeight(22);
    cell->paint = [this, id, content](QPainter& p, const QRectF& r) {
        // The cell isn't in targets_ until setCopyText has given it text. One that has lost its
        // text shows plain content, even if its ID is still being confirmed.
        const double on = targets_.count(id) ? confirmation(id) : 0;
        if (on < 1) {
            p.setOpacity(1 - on);
            content(p, r);
        }
        if (on > 0) {
            p.setOpacity(on);
            drawCopied(p, r);
        }
        p.setOpacity(1);
    };
    return cell;
}

void InvoiceCard::setCopyText(PaintArea* cell, const QString& id, const QString& text) {
    // Undoes all that the other branch sets, because the same cell can gain and lose its text as
    // the data changes. Leaving targets_ also takes it out of repaintTargets.
    if (text.isEmpty()) {
        cell->setToolTip(QString());
        cell->unsetCursor();
        cell->onClick = nullptr;
        targets_.erase(id);
        return;
    }
    cell->setToolTip(QStringLiteral("Copy ") + text);
    pointer(cell);
    cell->onClick = [this, id] { copy(id); };
    targets_[id] = cell;
}

// Makes the widgets with empty labels and no copy actions on the values; syncLines fills them in.
// The closures capture the ID and not the line, so a row that stays shows new data without being
// rebuilt.
InvoiceCard::LineRow InvoiceCard::makeRow(const QString& lineID) {
    LineRow r;
    auto* rowArea = new PaintArea(this);
    r.row = rowArea;
    rowArea->paint = [](QPainter& p, const QRectF& rect) {
        p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1), Theme::line());
    };
    rowArea->onHover = [this, lineID](bool inside) { setHovered(lineID, inside); };
    auto* h = row(8, rowArea);
    h->setContentsMargins(0, 7, 0, 7);

    auto* titleBlock = column(2);
    auto* nameRow = row(7);
    auto* dot = new PaintArea(rowArea);
    dot->setFixedSize(7, 7);
    dot->paint = [this, lineID](QPainter& p, const QRectF& rect) {
        if (const InvoiceLine* l = line(lineID)) {
            p.setPen(Qt::NoPen);
            p.setBrush(l->color);
            p.drawEllipse(rect);
        }
    };
    nameRow->addWidget(dot, 0, Qt::AlignVCenter);
    r.name = label(QString(), 12.5, QFont::DemiBold, Theme::text);
    nameRow->addWidget(r.name, 1);
    titleBlock->addLayout(nameRow);
    r.detail = label(QString(), 10, QFont::Normal, Theme::dim, KitFont::Design::monospaced);
    r.detail->setContentsMargins(14, 0, 0, 0);
    titleBlock->addWidget(r.detail);
    h->addLayout(titleBlock, 1);

    r.qty = copyValue(lineID + QStringLiteral("-qty"), 82, [this, lineID](QPainter& p, const QRectF& rect) {
        const InvoiceLine* l = line(lineID);
        if (!l) return;
        const QFont big = KitFont::font(17, QFont::Bold, KitFont::Design::monospaced);
        const QFont small = KitFont::font(10.5, QFont::Normal, KitFont::Design::monospaced);
        // The unit is measured first and the number gets what remains: in a cell of 82 with a unit
        // 12 wide, the number has 68 after the gap of 2. The unit ends 3 above the cell's bottom
        // edge because the larger number is centered vertically.
        const double uw = QFontMetricsF(small).horizontalAdvance(l->qtyUnit);
        p.setFont(small);
        p.setPen(Theme::dim());
        p.drawText(QRectF(rect.right() - uw, rect.top(), uw, rect.height() - 3), Qt::AlignRight | Qt::AlignBottom,
                   l->qtyUnit);
        p.setFont(big);
        p.setPen(Theme::text());
        p.drawText(QRectF(rect.left(), rect.top(), rect.width() - uw - 2, rect.height()),
                   Qt::AlignRight | Qt::AlignVCenter, l->qtyText);
    });
    h->addWidget(r.qty);
    r.rate = copyValue(lineID + QStringLiteral("-rate"), 76, [this, lineID](QPainter& p, const QRectF& rect) {
        const InvoiceLine* l = line(lineID);
        if (!l) return;
        p.setFont(KitFont::font(11.5, QFont::Normal, KitFont::Design::monospaced));
        p.setPen(l->rateText.isEmpty() ? Theme::dim() : Theme::muted());
        p.drawText(rect, Qt::AlignRight | Qt::AlignVCenter,
                   l->rateText.isEmpty() ? QStringLiteral("\u2013") : l->rateText);
    });
    h->addWidget(r.rate);
    r.amount = label(QString(), 12.5, QFont::DemiBold, Theme::text, KitFont::Design::monospaced);
    r.amount->setFixedWidth(92);
    r.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    r.amount->setMinimumScale(0.8);
    h->addWidget(r.amount);
    auto* lineButton = copyButton(lineID, QString(), QStringLiteral("Copy the whole line"));
    // This entry is what makes the button hide when its row isn't hovered. It is added after
    // copyButton returns, yet before the first paint.
    lineButtons_[lineID] = lineButton;
    h->addWidget(lineButton);
    return r;
}

void InvoiceCard::build() {
    auto* title = row(6);
    title->addWidget(new Eyebrow(QStringLiteral("To invoice · all time"), this));
    title->addStretch(1);
    title->addWidget(copyButton(
        kAll, QStringLiteral("Copy all"),
        QStringLiteral("Every line and the total, tab-separated for a spreadsheet or an invoice tool")));
    rows_->addLayout(title);
    rows_->addSpacing(10);

    auto* header = row(8);
    header->addWidget(columnLabel(QStringLiteral("Line"), 0), 1);
    header->addWidget(columnLabel(QStringLiteral("Quantity"), 82));
    header->addWidget(columnLabel(QStringLiteral("Rate"), 76));
    header->addWidget(columnLabel(QStringLiteral("Amount"), 92));
    // Stands in for the column of line buttons, which are 24 wide.
    header->addSpacing(24);
    rows_->addLayout(header);
    rows_->addSpacing(6);

    lineColumn_ = column(0);
    rows_->addLayout(lineColumn_);

    rows_->addSpacing(2);
    rows_->addWidget(rule(this));
    rows_->addSpacing(10);

    auto* total = row(8);
    total->addWidget(label(QStringLiteral("Total"), 13, QFont::Bold, Theme::text));
    total->addStretch(1);
    totalValue_ = label(QString(), 16, QFont::Bold, Theme::positive, KitFont::Design::monospaced);
    totalValue_->setMinimumScale(0.8);
    totalValue_->setObjectName(QStringLiteral("total"));
    total->addWidget(totalValue_);
    // The tooltip stays empty here because it contains the amount, which syncLines writes on every
    // run.
    totalButton_ = copyButton(kTotal, QString(), QString());
    total->addWidget(totalButton_);
    rows_->addLayout(total);
    rows_->addSpacing(7);
    rows_->addWidget(label(QStringLiteral("excl. VAT · quantities are your tracked time after rounding"),
                           10.5, QFont::Normal, Theme::dim));
    // Has to come last: syncLines uses lineColumn_, totalValue_ and totalButton_. With no earlier
    // lines passed, it fills and repaints every row.
    syncLines();
}

void InvoiceCard::syncLines(const std::vector<InvoiceLine>* before) {
    std::vector<QString> ids;
    for (const InvoiceLine& l : lines_) ids.push_back(l.id);
    // The rows of lines that stay as they were keep their pixels (a live project's refresh
    // changes one line a second at most).
    std::vector<QString> beforeIDs;
    if (before)
        for (const InvoiceLine& l : *before) beforeIDs.push_back(l.id);
    // True only for the same IDs in the same order. From A, B to A, B with a new amount in B, just
    // B is refilled; from A, B to B, A, or with a line added or gone, all rows are refilled.
    const bool sameRows = before && beforeIDs == ids;
    const auto shownBefore = [&](const InvoiceLine& l) -> const InvoiceLine* {
        if (!sameRows) return nullptr;
        const auto it = std::find_if(before->begin(), before->end(), [&](const InvoiceLine& b) { return b.id == l.id; });
        return it == before->end() ? nullptr : &*it;
    };
    // Runs before reconcile, while lineRows_ still lists the rows about to go. Otherwise targets_
    // and lineButtons_ would keep entries for lines that no longer exist, and hovered_ could name
    // one of them.
    for (const auto& [id, r] : lineRows_) {
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
        for (const QString& target : {id, id + QStringLiteral("-qty"), id + QStringLiteral("-rate")})
            targets_.erase(target);
        lineButtons_.erase(id);
        if (hovered_ == id) hovered_.reset();
    }
    // The loop below uses at() and so counts on a row for each line's ID from here on.
    SheetParts::reconcile<QString, LineRow>(lineRows_, lineColumn_, ids,
                                            [this](const QString& id) { return makeRow(id); });
    for (const InvoiceLine& l : lines_) {
        const InvoiceLine* was = shownBefore(l);
        if (was && *was == l) continue;
        const LineRow& r = lineRows_.at(l.id);
        r.name->setText(l.name);
        r.detail->setText(l.detail);
        r.amount->setText(exactMoney(l.amount));
        setCopyText(r.qty, l.id + QStringLiteral("-qty"), l.qtyCopy);
        setCopyText(r.rate, l.id + QStringLiteral("-rate"), l.rateCopy);
        // With nothing to compare against, the repaint at the end covers the line.
        if (!was) continue;
        // The dot, the quantity and the rate are painted from the line.
        if (was->color != l.color) r.row->update();
        // These cells draw straight from the line, so unlike the labels above they have no setText
        // to refresh them.
        if (was->qtyText != l.qtyText || was->qtyUnit != l.qtyUnit) r.qty->update();
        if (was->rateText != l.rateText) r.rate->update();
    }
    totalValue_->setText(exactMoney(total_));
    totalButton_->setToolTip(QStringLiteral("Copy ") + plainNumber(total_, 2));
    // New or moved rows get a full repaint, which includes their painted children such as the dot;
    // the copy targets follow because their visibility or confirmation may have changed with the
    // rows.
    if (!sameRows) {
        for (const InvoiceLine& l : lines_) lineRows_.at(l.id).row->update();
        repaintTargets();
    }
}
