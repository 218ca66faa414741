/*
 * Keeps the cards of one project in step with the model. Changes come in through sync, which
 * either empties the page, builds the cards for a project not yet shown, or passes new figures to
 * the cards already there so that they survive a refresh. shown_ decides between these, and while
 * it is set the card pointers are valid, except that invoice_ may be null because that card comes
 * and goes with its lines.
 */
#include "ui/project/project_page.h"

#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/page_scroll.h"
#include "ui/kit/pointer_cursor.h"
#include "ui/kit/symbols.h"
#include "ui/kit/view_sync.h"
#include "ui/project/invoice_card.h"
#include "ui/project/invoice_lines.h"
#include "ui/project/project_head_card.h"
#include "ui/project/project_numbers.h"
#include "ui/project/project_parts.h"
#include "ui/project/total_to_charge_card.h"
#include "ui/project/work_calendar_card.h"

#include <QHBoxLayout>
#include <QPainter>

using namespace ProjectParts;

ProjectPage::ProjectPage(AppModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* col = column(14, this);

    back_ = new PaintArea(this);
    back_->setToolTip(QStringLiteral("Back to the same period in Stats"));
    pointer(back_);
    back_->onClick = [this] { goBack(); };
    auto* b = row(4, back_);
    auto* chevron = new PaintArea(back_);
    chevron->setFixedSize(int(Symbols::boxSize(11)), int(Symbols::boxSize(11)));
    chevron->paint = [](QPainter& p, const QRectF& r) {
        Symbols::draw(p, r, QStringLiteral("chevron.left"), 11, Theme::muted(), true);
    };
    b->addWidget(chevron);
    b->addWidget(label(QStringLiteral("Stats"), 12, QFont::Normal, Theme::muted));
    backTitle_ = label(QString(), 12, QFont::Normal, Theme::dim);
    b->addWidget(backTitle_);
    auto* backRow = row(0);
    backRow->addWidget(back_);
    backRow->addStretch(1);
    col->addLayout(backRow);

    content_ = new QWidget;
    content_->setAttribute(Qt::WA_TranslucentBackground);
    cards_ = column(12, content_);
    cards_->setContentsMargins(4, 4, 4, 14);
    scroll_ = new PageScroll(content_, std::nullopt, this);
    auto* scrollRow = row(0);
    // The negative margins cancel the 4 pixel side margins of the content, so the cards line up
    // with the back link while the scroll area reaches 4 pixels past them on both sides.
    scrollRow->setContentsMargins(-4, 0, -4, 0);
    scrollRow->addWidget(scroll_);
    col->addLayout(scrollRow, 1);

    // One sync per turn of the event loop, and none while the window is hidden.
    new SyncQueue(model_.data(), this, [this] { sync(); });
    sync();
}

std::optional<QString> ProjectPage::project() const {
    return shown_;
}

// The link's text as one string: a title of "May" gives "Stats · May", and without a title it is
// just "Stats".
QString ProjectPage::backText() const {
    QString text = QStringLiteral("Stats");
    if (!backTitle_->text().isEmpty()) text += QLatin1Char(' ') + backTitle_->text();
    return text;
}

void ProjectPage::goBack() {
    if (model_) model_->closeStatsProject();
}

void ProjectPage::sync() {
    if (!model_) return;
    const auto& stats = model_->stats();
    const QString title = stats ? QStringLiteral("· ") + stats->title : QString();
    backTitle_->setText(title);
    backTitle_->setVisible(stats.has_value());

    const auto& d = model_->statsProject();
    if (!d || !model_->statsProjectName()) {
        if (shown_) {
            clear(cards_);
            head_ = nullptr;
            invoice_ = nullptr;
            calendar_ = nullptr;
            total_ = nullptr;
            numbers_ = nullptr;
            shown_.reset();
        }
        return;
    }
    // An empty shown_ differs from any name, so the first project opened is built here as well.
    if (shown_ != d->name) {
        build(*d);
        return;
    }
    head_->setData(*d);
    syncInvoice(*d);
    calendar_->setData(*d);
    total_->setData(*d);
    numbers_->setData(*d);
}

void ProjectPage::syncInvoice(const StatsProjectData& d) {
    std::vector<InvoiceLine> lines;
    if (d.cost.hasMoney() || d.cost.extras > 0) {
        std::vector<Extra> extras;
        if (auto it = model_->extras().find(d.name); it != model_->extras().end()) extras = it->second;
        lines = invoiceLines(d.cost, extras);
    }
    // hide takes the card away at once while deleteLater waits, and the null pointer makes the
    // next non-empty list create a new card.
    if (lines.empty()) {
        if (invoice_) {
            invoice_->hide();
            invoice_->deleteLater();
            invoice_ = nullptr;
        }
        return;
    }
    if (invoice_) {
        invoice_->setData(lines, d.cost.totalToCharge());
        return;
    }
    invoice_ = new InvoiceCard(lines, d.cost.totalToCharge(), content_);
    // Index 1 is the place right after the head card, which must already be in the layout; build
    // therefore calls this function last.
    cards_->insertWidget(1, invoice_);
}

void ProjectPage::build(const StatsProjectData& d) {
    clear(cards_);
    // The old invoice card went with the cleared layout; a pointer left behind would make
    // syncInvoice update that card instead of creating one.
    invoice_ = nullptr;
    shown_ = d.name;
    head_ = new ProjectHeadCard(model_, d, content_);
    cards_->addWidget(head_);
    calendar_ = new WorkCalendarCard(model_, d, content_);
    cards_->addWidget(calendar_);
    total_ = new TotalToChargeCard(d, content_);
    cards_->addWidget(total_);
    numbers_ = new ProjectNumbers(model_, d, content_);
    cards_->addWidget(numbers_);
    cards_->addStretch(1);
    syncInvoice(d);
}
