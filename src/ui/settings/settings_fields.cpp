/*
 * Builds the settings page's small input controls and paints them in the theme's colours. Typed
 * fields share one commit path: Return or losing focus runs the edit's onCommit, which checks the
 * text where a check is needed and passes the result to the callback given by the owner. The
 * accent picker keeps its selection only in the current hex text, so a pick goes out through the
 * callback and the rings move when setHex brings the new colour in. The colour panel is one dialog
 * for all pickers and reports to the one that opened it last. The logo well and the footnote
 * remember what they last showed, so repeated refreshes and paints cost little.
 */
#include "ui/settings/settings_fields.h"

#include "foundation/brand.h"
#include "foundation/numbers.h"
#include "foundation/theme.h"
#include "report/report_data.h"
#include "report/report_pdf.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/symbols.h"
#include "ui/sheets/extra_form.h"

#include <QBoxLayout>
#include <QColorDialog>
#include <QEvent>
#include <QFileInfo>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace {

// Stands in for the current colour wherever the stored hex text does not read as one; it equals
// the first preset.
constexpr quint32 fallbackAccent = 0x3D7BFF;

QColor fromHex(quint32 v) { return QColor::fromRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

// Keeps the low 24 bits and pads to six digits, so 0xFF becomes "#0000FF".
QString hexText(quint32 v) {
    return QStringLiteral("#%1").arg(v & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// The sunken well behind the typed inputs: radius 8, Theme.well, 1 pt Theme.border.
// `left` leaves room for a reason before the well; `problem` draws its border in red.
void paintWell(QWidget* w, int left = 0, bool problem = false) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-point inset keeps the whole 1-point stroke inside the widget: at a width of 130 the
    // path runs from 0.5 to 129.5 and its stroke covers 0 to 130.
    const QRectF r = QRectF(left, 0, w->width() - left, w->height()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(problem ? Theme::negative() : Theme::border(), 1));
    p.setBrush(Theme::well());
    p.drawRoundedRect(r, 8, 8);
}

// The edit's text colours from the current appearance; nothing when they already are.
void applyEditColours(QLineEdit* edit) {
    QPalette pal = edit->palette();
    // This runs ahead of every paint of the edit, so the palette is set only when a colour really
    // differs; setting it sends a palette change to the widget.
    if (pal.color(QPalette::Base) == QColor(Qt::transparent) && pal.color(QPalette::Text) == Theme::text() &&
        pal.color(QPalette::PlaceholderText) == Theme::dim())
        return;
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Theme::text());
    pal.setColor(QPalette::PlaceholderText, Theme::dim());
    edit->setPalette(pal);
}

// Reads the colours again before each paint: the appearance may have changed since.
class EditColours : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) applyEditColours(edit);
        // False lets the edit go on to paint itself, now with the fresh colours.
        return false;
    }
};

// A plain, frameless line edit in the page's colours.
void styleEdit(QLineEdit* edit, const QFont& font) {
    edit->setFrame(false);
    edit->setFont(font);
    edit->setAttribute(Qt::WA_TranslucentBackground);
    applyEditColours(edit);
    // The filter is a child of the edit and is deleted with it.
    edit->installEventFilter(new EditColours(edit));
}

// A round colour swatch, the circle alone; the picker draws the ring of the selected one around
// it, beyond the swatch's own square.
class Swatch : public QAbstractButton {
  public:
    static constexpr int size = 20;

    // Colour and ring state are functions asked at paint time, so a swatch holds no copy that
    // could go stale; a repaint is enough to show a new selection.
    Swatch(QWidget* parent, std::function<QColor()> color, std::function<bool()> ringed)
        : QAbstractButton(parent), color_(std::move(color)), ringed_(std::move(ringed)) {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
    }
    bool ringed() const { return ringed_(); }
    // The ring: a 2-point circle 2.5 points outside the swatch, in the picker's coordinates.
    QRectF ringRect() const { return QRectF(geometry()).adjusted(-2.5, -2.5, 2.5, 2.5); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_());
        p.drawEllipse(QRectF(rect()));
    }
    // Only the disc takes clicks: the corner (0, 0) lies about 14.1 from the centre (10, 10),
    // beyond the radius of 10, and misses.
    bool hitButton(const QPoint& pos) const override {
        return QLineF(QPointF(pos), QRectF(rect()).center()).length() <= size / 2.0;
    }

  private:
    std::function<QColor()> color_;
    std::function<bool()> ringed_;
};

// The button only draws itself and emits clicked; the picker connects that to openPanel.
class Dropper : public QAbstractButton {
  public:
    explicit Dropper(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Pick a colour\u2026"));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Symbols::draw(p, QRectF(rect()), QStringLiteral("eyedropper"), 11, Theme::muted());
        p.setPen(QPen(Theme::border(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// Holds the one action that the shared colour panel reports to. It is returned by reference so
// that setOnPick can replace it, which drops the action of the previous picker.
std::function<void(const QString&)>& accentAction() {
    static std::function<void(const QString&)> action;
    return action;
}

}  // namespace

// ---- the line edit ----

CommitLineEdit::CommitLineEdit(QWidget* parent) : QLineEdit(parent) {
    // Return leaves the focus in the edit, so leaving it later commits the same text again; an
    // onCommit handler has to bear being called twice with one text.
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (onCommit) onCommit();
    });
}

// The base class finishes its own focus handling first, so onCommit may change the text
// afterwards.
void CommitLineEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (onCommit) onCommit();
}

// ---- the amount field ----

SettingsAmountField::SettingsAmountField(double value, const QString& unit, const QString& placeholder,
                                         std::function<void(double)> onSave, QWidget* parent)
    : QWidget(parent), onSave_(std::move(onSave)) {
    setFixedSize(130, 28);
    // The well's content lives in its own fixed box at the right end, so that a reason shown
    // before it never squeezes the text.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    problemLabel_ = new KitLabel(QString(), KitFont::font(11), Theme::negative, this);
    problemLabel_->setElide(Qt::ElideNone);
    problemLabel_->hide();
    outer->addWidget(problemLabel_);
    auto* well = new QWidget(this);
    well->setFixedSize(130, 28);
    outer->addWidget(well);
    auto* row = new QHBoxLayout(well);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    edit_ = new CommitLineEdit(well);
    styleEdit(edit_, KitFont::font(13));
    edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit_->setPlaceholderText(placeholder);
    edit_->onCommit = [this] { save(); };
    // Once refused, the field says as soon as the text reads again.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited comes from the user's typing and not from setText, so tidying the text in
        // save() does not land here. Before a first refusal nothing is checked while typing.
        if (!problem_.isEmpty()) showProblem(readAmount(t).problem);
    });
    row->addWidget(edit_, 1);
    unit_ = new KitLabel(unit, KitFont::font(12), Theme::dim, well);
    row->addWidget(unit_);
    // Zero or less leaves the edit empty, so the placeholder shows instead of a number.
    if (value > 0) edit_->setText(text(value));
}

// Sets or clears the reason and resizes the field to make room for it. An empty text means no
// problem and brings the width back to 130.
void SettingsAmountField::showProblem(const QString& problem) {
    if (problem == problem_) return;
    problem_ = problem;
    // The reason stands before the well, in the free room of the row: the row keeps its height.
    problemLabel_->setText(problem_);
    problemLabel_->setVisible(!problem_.isEmpty());
    // Measured after the new text is set. A reason 60 wide gives 68, the 8 being the layout's
    // spacing, so the field becomes 198 wide and paintEvent starts the well at 68.
    const int left = problem_.isEmpty() ? 0 : problemLabel_->sizeHint().width() + 8;
    setFixedSize(130 + left, 28);
    update();
}

QString SettingsAmountField::text(double value) { return ExtraForm::text(value); }

void SettingsAmountField::setUnit(const QString& unit) {
    if (unit_->text() == unit) return;
    unit_->setText(unit);
    // The unit's width has changed; the layout has to share the fixed well between edit and unit
    // anew.
    unit_->updateGeometry();
}

QString SettingsAmountField::unit() const { return unit_->text(); }


// Refused text stays in the edit for the user to correct, with the reason shown, and onSave_ is
// not called. An accepted amount is saved first and then rewritten in its usual form, with zero or
// less shown as empty.
void SettingsAmountField::save() {
    const AmountReading typed = readAmount(edit_->text());
    showProblem(typed.problem);
    if (!typed.ok()) return;
    const double amount = typed.value;
    if (onSave_) onSave_(amount);
    const QString shown = amount > 0 ? text(amount) : QString();
    // setText moves the cursor to the end and clears the undo history, so text that is already
    // right is left alone.
    if (edit_->text() != shown) edit_->setText(shown);
}

// The well is always the right-hand 130 points, whatever room a reason takes before it; the number
// must match the widths in the constructor and in showProblem.
void SettingsAmountField::paintEvent(QPaintEvent*) { paintWell(this, width() - 130, !problem_.isEmpty()); }

// ---- the text field ----

SettingsTextField::SettingsTextField(const QString& value, const QString& placeholder, int width,
                                     std::function<void(const QString&)> onSave, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(width, 28);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    edit_ = new CommitLineEdit(this);
    styleEdit(edit_, KitFont::font(13));
    edit_->setPlaceholderText(placeholder);
    edit_->setText(value);
    // The text goes out as typed, without trimming or checking, at each commit, even if it has not
    // changed.
    edit_->onCommit = [this, onSave = std::move(onSave)] {
        if (onSave) onSave(edit_->text());
    };
    row->addWidget(edit_);
}


void SettingsTextField::paintEvent(QPaintEvent*) { paintWell(this); }

// ---- the accent picker ----

const std::vector<quint32>& AccentPicker::presets() {
    // The order matters: an index into this list is also the index into swatches_, and it is what
    // selectedPreset returns and ringRect takes.
    static const std::vector<quint32> list{0x3D7BFF, 0x2FBF71, 0xFF8A3D, 0xA970FF, 0xE5484D, 0x1C1D21};
    return list;
}

AccentPicker::AccentPicker(std::function<void(const QString&)> onPick, QWidget* parent)
    : QWidget(parent), onPick_(std::move(onPick)) {
    auto* row = new QHBoxLayout(this);
    // Room for the rings, which reach 3.5 points beyond the swatches.
    row->setContentsMargins(4, 1, 0, 1);
    row->setSpacing(7);
    for (std::size_t i = 0; i < presets().size(); ++i) {
        const quint32 v = presets()[i];
        auto* s = new Swatch(this, [v] { return fromHex(v); }, [this, i] { return selectedPreset() == int(i); });
        // A click only reports the colour. hex_ stays as it is, and the ring moves once the owner
        // answers with setHex.
        connect(s, &QAbstractButton::clicked, this, [this, v] {
            if (onPick_) onPick_(hexText(v));
        });
        swatches_.push_back(s);
        row->addWidget(s);
    }
    auto* separator = new QWidget(this);
    separator->setFixedSize(5, 18);
    separator->setAttribute(Qt::WA_TranslucentBackground);
    row->addWidget(separator);
    // Shows the current colour when it is not one of the presets. It is always ringed, because
    // setHex hides it whenever a preset is selected.
    extra_ = new Swatch(
        this, [this] { return fromHex(hexValue(hex_).value_or(fallbackAccent)); }, [] { return true; });
    // The extra swatch is display only: it has no click handler and lets mouse events through.
    extra_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(extra_);
    dropper_ = new Dropper(this);
    connect(dropper_, &QAbstractButton::clicked, this, [this] { openPanel(); });
    row->addWidget(dropper_);

    auto* well = new QWidget(this);
    well->setFixedSize(86, 26);
    auto* wellRow = new QHBoxLayout(well);
    wellRow->setContentsMargins(8, 0, 8, 0);
    field_ = new CommitLineEdit(well);
    styleEdit(field_, KitFont::font(11.5, QFont::Normal, KitFont::Design::monospaced));
    field_->setPlaceholderText(QStringLiteral("#3D7BFF"));
    field_->onCommit = [this] { save(); };
    wellRow->addWidget(field_);
    well->setObjectName(QStringLiteral("hexWell"));
    row->addWidget(well);

    // The separator line and the field's well are painted by small paint hooks.
    struct Painter : QObject {
        using QObject::QObject;
        bool eventFilter(QObject* o, QEvent* e) override {
            // Other events pass on to the widget. A handled paint returns true, which keeps the
            // widget's own painting from running; the edit inside the well gets its own paint
            // event and is not affected.
            if (e->type() != QEvent::Paint) return false;
            auto* w = static_cast<QWidget*>(o);
            if (w->objectName() == QLatin1String("hexWell")) {
                paintWell(w);
                return true;
            }
            QPainter p(w);
            // The middle column of the 5-point wide separator.
            p.fillRect(QRectF(2, 0, 1, 18), Theme::line());
            return true;
        }
    };
    auto* painter = new Painter(this);
    separator->installEventFilter(painter);
    well->installEventFilter(painter);
    // Comes last, since setHex touches the field, the extra swatch and the presets' swatches.
    setHex(QStringLiteral("#3D7BFF"));
}

void AccentPicker::setHex(const QString& hex) {
    // An empty field counts as a change, so it is filled again even when the colour is the same.
    const bool changed = hex != hex_ || field_->text().isEmpty();
    hex_ = hex;
    // The text being typed is the user's until it is committed.
    if (changed && !field_->hasFocus()) field_->setText(hex.toUpper());
    extra_->setVisible(selectedPreset() < 0);
    // The page sets the colour on every refresh: the rings move only for another colour.
    if (!changed) return;
    update();
    for (QAbstractButton* s : swatches_) s->update();
}

// The picker draws the rings because a child widget cannot paint outside its own rectangle. For
// the first swatch at x = 4 the ring's path starts at 1.5 and its 2-point stroke at 0.5, just
// within the picker.
void AccentPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::text(), 2));
    p.setBrush(Qt::NoBrush);
    std::vector<QWidget*> all(swatches_.begin(), swatches_.end());
    all.push_back(extra_);
    for (QWidget* w : all) {
        // Swatch has no Q_OBJECT macro, so the cast is static; it holds because the constructor
        // puts nothing but Swatch objects into these members.
        const auto* s = static_cast<const Swatch*>(w);
        if (!s->isHidden() && s->ringed()) p.drawEllipse(s->ringRect());
    }
}

QRectF AccentPicker::ringRect(int preset) const {
    const auto* s = static_cast<const Swatch*>(preset < 0 ? extra_ : swatches_.at(std::size_t(preset)));
    return s->ringRect();
}

// Returns -1 both for a colour outside the presets and for text that does not read as a colour; in
// both cases setHex shows the extra swatch.
int AccentPicker::selectedPreset() const {
    const std::optional<quint32> v = hexValue(hex_);
    if (!v) return -1;
    for (std::size_t i = 0; i < presets().size(); ++i)
        if (presets()[i] == *v) return int(i);
    return -1;
}

// Asks for the explicit hidden flag rather than isVisible(), which would be false as long as the
// window itself is not shown.
bool AccentPicker::extraShown() const { return !extra_->isHidden(); }

// Text that does not read as a colour is dropped in favour of the current one, and nothing is
// reported.
void AccentPicker::save() {
    const std::optional<quint32> v = hexValue(field_->text());
    if (!v) {
        field_->setText(hex_.toUpper());
        return;
    }
    if (onPick_) onPick_(hexText(*v));
    // The committed text shows in its tidy form.
    if (field_->text() != hexText(*v).toUpper()) field_->setText(hexText(*v).toUpper());
}

void AccentPicker::openPanel() {
    // One dialog serves every picker and is kept after closing. The guarded pointer turns null if
    // the dialog is deleted, and the next call then builds a new one.
    static QPointer<QColorDialog> panel;
    if (!panel) {
        panel = new QColorDialog;
        panel->setAttribute(Qt::WA_DeleteOnClose, false);
        panel->setOption(QColorDialog::NoButtons, true);
        panel->setWindowTitle(QStringLiteral("Colours"));
        // Connected once, when the dialog is made. The slot goes through AccentTarget rather than
        // a picker, so opening the panel again needs no second connection. Without buttons there
        // is no confirming step: each colour change is reported at once.
        QObject::connect(panel, &QColorDialog::currentColorChanged, panel,
                         [](const QColor& c) { AccentTarget::changed(c); });
    }
    // Set on each opening, so the changes go to the picker whose dropper was clicked last.
    AccentTarget::setOnPick(onPick_);
    {
        // Setting the start colour is no pick of the user's.
        const QSignalBlocker block(panel);
        panel->setCurrentColor(fromHex(hexValue(hex_).value_or(fallbackAccent)));
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void AccentTarget::setOnPick(std::function<void(const QString&)> onPick) { accentAction() = std::move(onPick); }

void AccentTarget::changed(const QColor& color) {
    if (accentAction()) accentAction()(hexString(color));
}

// ---- the logo well ----

ReportLogoWell::ReportLogoWell(QWidget* parent) : QWidget(parent) { setFixedSize(34, 34); }

void ReportLogoWell::setMode(const QString& mode) {
    // The page sets the mode on every refresh of the model: the well repaints for another
    // logo only, a picked file that replaced the stored one included.
    QString shown = mode;
    if (mode == QLatin1String("custom")) {
        // The picked file's time and size join the key, as in "custom 1700000000000 5120", so
        // replacing the file changes the key though the mode stays "custom". mode_ keeps the plain
        // word for logoImage.
        const QFileInfo file(ReportLogo::path());
        shown += QLatin1Char(' ') + QString::number(file.lastModified().toMSecsSinceEpoch()) + QLatin1Char(' ') +
                 QString::number(file.size());
    }
    if (shown == shown_) return;
    shown_ = shown;
    mode_ = mode;
    update();
}

namespace {
// Gives no image for any other mode. Callers also treat a null image as none, and the well then
// shows the photo symbol.
std::optional<QImage> logoImage(const QString& mode) {
    if (mode == QLatin1String("custom")) return ReportLogo::custom();
    if (mode == QLatin1String("mark")) return Brand::mark(true, 128);
    return std::nullopt;
}
}  // namespace

bool ReportLogoWell::showsImage() const {
    const auto image = logoImage(mode_);
    return image && !image->isNull();
}

void ReportLogoWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::well());
    p.drawRoundedRect(r, 9, 9);
    const std::optional<QImage> image = logoImage(mode_);
    if (image && !image->isNull()) {
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        // Fits the image into the 26-point box with its proportions kept: 200 x 100 becomes 26 x
        // 13, and a smaller image is enlarged.
        QSizeF size = QSizeF(image->size()).scaled(box.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), size);
        target.moveCenter(box.center());
        p.drawImage(target, *image);
    } else {
        Symbols::draw(p, QRectF(rect()), QStringLiteral("photo"), 11, Theme::dim());
    }
    // The border is drawn last so that it lies over the fill and the image.
    p.setPen(QPen(Theme::border(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 9, 9);
}

SettingsFootnote::SettingsFootnote(const QString& text, QWidget* parent)
    : WrapText(text, KitFont::font(10), Theme::dim, 420, parent) {
    // Caps the note at three lines plus a point for rounding; heightForWidth keeps to the same
    // limit.
    setMaximumHeight(fontMetrics().lineSpacing() * 3 + 1);
    // The horizontal size hint is ignored, so a long text does not widen the page; the minimum
    // width below still holds.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);  // as tall as its lines at the width it gets
    setSizePolicy(policy);
    setMinimumWidth(120);
}

// Defined here, where QTextLayout is a complete type, which deleting shaped_ needs.
SettingsFootnote::~SettingsFootnote() = default;

// Prepares the text for fast line breaking and tells whether that worked; on false the callers
// fall back to WrapText. The result is kept until text or font changes, and each new attempt
// raises shapes_, which tells paintEvent that its glyphs are out of date. Call it before using
// breaks_, lineHeight_ or shaped_.
bool SettingsFootnote::shape() const {
    if (text() == shapedText_ && font() == shapedFont_) return plain_;
    shapedText_ = text();
    shapedFont_ = font();
    ++shapes_;
    breaks_.clear();
    // The method sets the whole text as one line, so text with forced line breaks or tabs is left
    // to the label.
    plain_ = !shapedText_.contains(QLatin1Char('\n')) && !shapedText_.contains(QChar::LineSeparator) &&
             !shapedText_.contains(QLatin1Char('\t'));
    if (!plain_) return false;
    shaped_ = std::make_unique<QTextLayout>(shapedText_, shapedFont_);
    QTextOption option;
    // The text is shaped once, unwrapped. A new width then only chooses among the stored breaks
    // and needs no new shaping.
    option.setWrapMode(QTextOption::NoWrap);
    shaped_->setTextOption(option);
    shaped_->beginLayout();
    QTextLine line = shaped_->createLine();
    shaped_->endLayout();
    if (!line.isValid()) return plain_ = false;  // the label lays it out
    lineHeight_ = line.height();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, shapedText_);
    // The finder gives -1 after the last boundary, which ends the loop; the end of the text is
    // itself a boundary.
    for (int at = int(finder.toNextBoundary()); at > 0; at = int(finder.toNextBoundary())) {
        // Spaces before a break may hang over the edge, so the width is tested against the last
        // visible character. In "one two" the first break is at 4, where the next line would
        // start, while its ink ends at 3.
        int ink = at;
        while (ink > 0 && shapedText_.at(ink - 1).isSpace()) --ink;
        breaks_.push_back(Break{at, line.cursorToX(at), line.cursorToX(ink)});
    }
    return plain_;
}

// Fills lines greedily and returns their start positions followed by the text's end, so there is
// one entry more than lines. With breaks at 4, 8 and 12, ink ends at 30, 60 and 90, next starts at
// 34, 64 and 90 and a width of 50, the result is {0, 4, 8, 12}: three lines. The shaped text must
// be current.
std::vector<int> SettingsFootnote::lineStarts(double width) const {
    std::vector<int> starts{0};
    double startX = 0;
    const Break* fits = nullptr;  // the last break whose line fits, on the line being filled
    for (size_t i = 0; i < breaks_.size(); ++i) {
        const Break& b = breaks_[i];
        // The tiny allowance keeps rounding errors from pushing a line that fits exactly.
        if (b.inkX - startX <= width + 1e-9 || !fits) {
            fits = &b;  // fits, or a word too long for any line stands alone
            continue;
        }
        starts.push_back(fits->at);
        startX = fits->x;
        fits = nullptr;
        // Cannot go below zero: the first break is always accepted, as fits is still null. On the
        // new line fits is null again, so the same break is taken and the loop moves on.
        --i;  // this break again, on the new line
    }
    const int end = int(shapedText_.size());
    // Empty text gives {0, 0}, which still counts as one line.
    if (starts.back() != end || starts.size() == 1) starts.push_back(end);
    return starts;
}

// Starts each line on a whole pixel, as paintEvent does; the two must agree or the text would not
// fill its height. Lines of 12.4 without leading start at 0 and 13, so two of them end at 25.4 and
// take 26.
int SettingsFootnote::textHeight(int lines) const {
    const double leading = QFontMetricsF(font()).leading();
    double y = -leading;
    for (int i = 0; i < lines; ++i) y = std::ceil(y + leading) + lineHeight_;
    return int(std::ceil(y));
}

int SettingsFootnote::heightForWidth(int width) const {
    if (!shape()) return std::min(WrapText::heightForWidth(width), maximumHeight());
    const QMargins m = contentsMargins();
    const int lines = int(lineStarts(width - m.left() - m.right()).size()) - 1;
    return std::min(textHeight(std::max(1, lines)) + m.top() + m.bottom(), maximumHeight());
}

void SettingsFootnote::paintEvent(QPaintEvent* event) {
    if (!shape()) {
        WrapText::paintEvent(event);
        return;
    }
    const QRect area = contentsRect();
    // The glyphs are cut again only for another size or a newly shaped text; other paints reuse
    // them.
    if (paintedSize_ != area.size() || paintedShape_ != shapes_) {
        // Each line's glyphs cut from the shaped text, moved to the line's start, with each line on
        // whole pixels as a label places them, and as many lines as start within the rectangle.
        painted_.clear();
        const std::vector<int> starts = lineStarts(area.width());
        const double leading = QFontMetricsF(shapedFont_).leading();
        double y = -leading;
        for (size_t i = 0; i + 1 < starts.size(); ++i) {
            const double top = std::ceil(y + leading);
            if (i > 0 && top >= area.height()) break;
            // Positions in the shaped text count from the start of the single long line. For a
            // line starting at x = 34 with its top at 13, a glyph at x = 34 moves to 0 and down by
            // 13.
            const double startX = shaped_->lineAt(0).cursorToX(starts[i]);
            for (QGlyphRun run : shaped_->glyphRuns(starts[i], starts[i + 1] - starts[i])) {
                QList<QPointF> positions = run.positions();
                for (QPointF& at : positions) at += QPointF(-startX, top);
                run.setPositions(positions);
                painted_.push_back(std::move(run));
            }
            y = top + lineHeight_;
        }
        paintedSize_ = area.size();
        paintedShape_ = shapes_;
        paintedHeight_ = std::max(0.0, y);
    }
    // Vertically centred in its rectangle, as a label draws its text.
    QPainter p(this);
    // The stored glyph runs carry no colour, so a changed appearance needs only a repaint.
    p.setPen(Theme::dim());
    const QPointF origin(area.left(), area.top() + (area.height() - paintedHeight_) / 2);
    for (const QGlyphRun& run : painted_) p.drawGlyphRun(origin, run);
}
