/*
 * Lets the user narrow the calendar to one client or project: a button shows the current filter
 * and opens a popover with a search field over a list. Each change of the text runs rebuild(),
 * which asks the model again and makes new rows. A row's click or Return ends in pick(), which
 * closes the popover through onDone_ and then hands the filter to the model. done_ keeps onDone_
 * from running again after a pick has closed the popover. The button draws its label from the
 * model but must be told by sync() when that changes.
 */
#include "ui/calendar/cal_filter_button.h"

#include "foundation/project_colors.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/symbols.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

// Strips spaces and tabs at the ends only: "  ab " gives a = 2, b = 4 and so "ab". Blanks alone
// leave an empty text, which matches everything.
QString trimBlanks(const QString& text) {
    qsizetype a = 0, b = text.size();
    while (a < b && (text[a] == QLatin1Char(' ') || text[a] == QLatin1Char('\t'))) ++a;
    while (b > a && (text[b - 1] == QLatin1Char(' ') || text[b - 1] == QLatin1Char('\t'))) --b;
    return text.mid(a, b - a);
}

// One entry of the popover's list.
class FilterRow : public QAbstractButton {
public:
    FilterRow(const QString& title, std::optional<QString> symbol, bool ticked, std::optional<QColor> dot,
              std::function<void()> action, QWidget* parent)
        : QAbstractButton(parent), symbol_(std::move(symbol)), ticked_(ticked), dot_(std::move(dot)) {
        setText(title);
        setFixedHeight(24);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        connect(this, &QAbstractButton::clicked, this, [action] { action(); });
    }
    QSize sizeHint() const override { return {280, 24}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) p.fillPath(KitPaint::continuousRect(QRectF(rect()), 6), Theme::chipHover());
        double x = 6;
        if (dot_) {
            p.setPen(Qt::NoPen);
            p.setBrush(*dot_);
            p.drawEllipse(QRectF(x, (height() - 7) / 2.0, 7, 7));
            x += 7 + 7;
        }
        if (symbol_) {
            const double box = Symbols::boxSize(9);
            Symbols::draw(p, QRectF(x, (height() - box) / 2, box, box), *symbol_, 9, Theme::muted());
            x += box + 7;
        }
        const double tick = Symbols::boxSize(10);
        const QFont f = KitFont::font(12);
        p.setFont(f);
        p.setPen(Theme::text());
        // Room for the tick is kept even on unticked rows, so a title is cut at the same place
        // either way. A 280 px row with a dot has x = 20 and leaves 247 px less the tick.
        const double room = width() - 6 - x - tick - 7;
        p.drawText(QRectF(x, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(f).elidedText(text(), Qt::ElideRight, room));
        if (ticked_)
            Symbols::draw(p, QRectF(width() - 6 - tick, (height() - tick) / 2, tick, tick),
                          QStringLiteral("checkmark"), 10, Theme::pause(), true);
    }

private:
    std::optional<QString> symbol_;
    bool ticked_;
    std::optional<QColor> dot_;
};

// The well behind the search field, with its magnifying glass.
class SearchBox : public QWidget {
public:
    explicit SearchBox(QWidget* parent) : QWidget(parent) { setFixedHeight(28); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(KitPaint::continuousRect(QRectF(rect()), 7), Theme::well());
        const double box = Symbols::boxSize(11);
        Symbols::draw(p, QRectF(8, (height() - box) / 2, box, box), QStringLiteral("magnifyingglass"), 11,
                      Theme::muted());
    }
};

}  // namespace

// ---- CalFilterSearch ----

CalFilterSearch::CalFilterSearch(AppModel& model, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), model_(model), onDone_(std::move(onDone)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The popup deletes itself on close(), which hideEvent() calls, so each opening needs a new
    // one.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(300 + 20);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(8);

    auto* search = new SearchBox(this);
    auto* row = new QHBoxLayout(search);
    // Leaves space for the glass that SearchBox paints at x = 8; its size 11 and this margin must
    // change together.
    row->setContentsMargins(8 + Symbols::boxSize(11) + 6, 0, 8, 0);
    field_ = new QLineEdit(search);
    field_->setFrame(false);
    field_->setPlaceholderText(QStringLiteral("Search projects and clients"));
    field_->setFont(KitFont::font(12));
    field_->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(field_);
    col->addWidget(search);
    connect(field_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { pickFirst(); });

    auto* scroll = new QScrollArea(this);
    scroll->setFixedHeight(300);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // An always visible bar keeps the row width constant while typing shortens or lengthens the
    // list.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(1);
    scroll->setWidget(content);
    col->addWidget(scroll);
    rebuild();
}

QString CalFilterSearch::trimmedText() const { return trimBlanks(field_->text()); }

std::vector<Client> CalFilterSearch::clients() const {
    const QString q = trimmedText();
    std::vector<Client> out;
    for (const Client& c : model_.clients())
        if (q.isEmpty() || c.name.contains(q, Qt::CaseInsensitive)) out.push_back(c);
    return out;
}

std::vector<QString> CalFilterSearch::projects() const {
    const QString q = trimmedText();
    std::vector<QString> out;
    for (const QString& p : model_.calAllProjects())
        if (q.isEmpty() || p.contains(q, Qt::CaseInsensitive)) out.push_back(p);
    return out;
}

QStringList CalFilterSearch::shownRows() const { return shown_; }

void CalFilterSearch::pickFirst() {
    // Return takes the first matching project even though clients are listed above projects; a
    // client is chosen only when no project matches. With no match at all the popover stays open.
    const auto ps = projects();
    if (!ps.empty()) return pick(CalFilter::forProject(ps.front()));
    const auto cs = clients();
    if (!cs.empty()) pick(CalFilter::client(cs.front().id));
}

void CalFilterSearch::pick(const CalFilter& filter) {
    // Set before the callback: onDone_ hides the popover, and hideEvent() would otherwise call
    // onDone_ a second time.
    done_ = true;
    if (onDone_) onDone_();
    AppModel* m = &model_;
    // The filter is set from the event loop, after the popover has been told to close. The lambda
    // holds the model's pointer, not this, because the popover may be deleted by then.
    QTimer::singleShot(0, m, [m, filter] { m->setCalFilter(filter); });
}

void CalFilterSearch::rebuild() {
    // takeAt() hands over the layout item, so it is deleted here. The stretch at the end has no
    // widget, hence the check.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater() waits for the event loop; without hide() the old rows could stay
            // visible among the new ones until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    shown_.clear();
    QWidget* content = list_->parentWidget();
    const CalFilter current = model_.calFilter();
    const auto addRow = [&](const QString& title, std::optional<QString> symbol, const CalFilter& f,
                            std::optional<QColor> dot) {
        // Ticks the row whose filter equals the model's. shown_ gets the same rows as plain text,
        // with a check mark after a ticked title and "# " before a heading.
        const bool ticked = current == f;
        list_->addWidget(new FilterRow(title, std::move(symbol), ticked, std::move(dot), [this, f] { pick(f); }, content));
        shown_ << title + (ticked ? QStringLiteral(" \u2713") : QString());
    };
    const auto addHeading = [&](const QString& title) {
        auto* e = new Eyebrow(title, content);
        e->setContentsMargins(6, 6, 0, 0);
        auto* holder = new QWidget(content);
        auto* h = new QVBoxLayout(holder);
        h->setContentsMargins(6, 6, 0, 0);
        h->addWidget(e);
        list_->addWidget(holder);
        shown_ << QStringLiteral("# ") + title;
    };
    const QString q = trimmedText();
    if (q.isEmpty()) addRow(QStringLiteral("All projects"), std::nullopt, CalFilter::all(), std::nullopt);
    const auto cs = clients();
    if (!cs.empty()) {
        addHeading(QStringLiteral("Clients"));
        for (const Client& c : cs) addRow(c.name, QStringLiteral("person.2"), CalFilter::client(c.id), std::nullopt);
    }
    const auto ps = projects();
    if (!ps.empty()) {
        addHeading(q.isEmpty() ? QStringLiteral("Projects \u00B7 recent first") : QStringLiteral("Projects"));
        for (const QString& p : ps) addRow(p, std::nullopt, CalFilter::forProject(p), ProjectColors::color(p));
    }
    if (cs.empty() && ps.empty()) {
        const QString text = QStringLiteral("Nothing matches \u201C") + q + QStringLiteral("\u201D");
        auto* label = new KitLabel(text, KitFont::font(11), Theme::dim, content);
        label->setContentsMargins(8, 8, 8, 8);
        label->setMinimumHeight(16 + 16);
        list_->addWidget(label);
        shown_ << text;
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    list_->addStretch(1);
}

void CalFilterSearch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(KitPaint::continuousRect(r, 10), Theme::raised());
    KitPaint::strokeInside(p, r, 10, Theme::border(), 1);
}

void CalFilterSearch::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // done_ is still false here when the popup was dismissed without a pick; the owner has to hear
    // of it to drop its pointer.
    if (!done_ && onDone_) onDone_();
    done_ = true;
    close();
}

void CalFilterSearch::showUnder(QWidget* anchor) {
    adjustSize();
    // Centred under the anchor, 4 px lower: an anchor whose middle is at x = 550 puts the 320 px
    // popover's left edge at 390.
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    move(below.x() - width() / 2, below.y() + 4);
    show();
    field_->setFocus();
}

// ---- CalFilterButton ----

CalFilterButton::CalFilterButton(AppModel& model, QWidget* parent) : QAbstractButton(parent), model_(model) {
    setToolTip(QStringLiteral("Search a project or client to see only its days"));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { open(); });
}

QString CalFilterButton::labelText() const { return QStringLiteral("Show: ") + model_.calFilterLabel(); }

void CalFilterButton::open() {
    // While a popover is open, another click doesn't open a second.
    if (popover_) return;
    // self turns null when the button is destroyed, and popover_ is emptied before hide(), so a
    // callback that comes back through hideEvent() finds nothing to do.
    QPointer<CalFilterButton> self(this);
    popover_ = new CalFilterSearch(model_, [self] {
        if (self && self->popover_) {
            CalFilterSearch* p = self->popover_;
            self->popover_ = nullptr;
            p->hide();
        }
    }, this);
    popover_->showUnder(this);
}

void CalFilterButton::sync() {
    // text() serves here as the label last seen; painting reads labelText(). The width hint
    // depends on the label, hence updateGeometry().
    if (text() != labelText()) {
        setText(labelText());
        updateGeometry();
        update();
    }
}

QSize CalFilterButton::sizeHint() const {
    const QFont f = KitFont::font(11);
    const double w = QFontMetricsF(f).horizontalAdvance(labelText()) + 4 + Symbols::boxSize(8);
    // Rounded up so the label isn't elided at its own preferred width: 94.3 px becomes 95.
    return {static_cast<int>(std::ceil(w)), 22};
}

void CalFilterButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = KitFont::font(11);
    p.setFont(f);
    p.setPen(Theme::text());
    const double box = Symbols::boxSize(8);
    // The 4 px gap and the symbol size 8 must match sizeHint().
    const QRectF textRect(0, 0, width() - box - 4, height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(f).elidedText(labelText(), Qt::ElideRight, textRect.width()));
    Symbols::draw(p, QRectF(width() - box, (height() - box) / 2, box, box), QStringLiteral("chevron.down"), 8,
                  Theme::text(), true);
}
