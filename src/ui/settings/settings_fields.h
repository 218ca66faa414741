#pragma once

// The typed inputs of the settings page and the pieces of its Reports rows: the amount and
// text fields that save when editing ends (Return or the focus leaving), the accent colour
// picker with its presets, colour panel and hex field, and the report logo preview.

#include "ui/sheets/sheet_parts.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class KitLabel;
class QGlyphRun;
class QTextLayout;

// A line edit that reports the end of an edit: Return, and every loss of focus.
class CommitLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit CommitLineEdit(QWidget* parent = nullptr);
    std::function<void()> onCommit;

  protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// An amount with its unit, on a 130 × 28 well; 0 shows empty. Text that does not read as an
// amount saves nothing: the stored value stays, and the field shows why before its well until
// the text reads.
class SettingsAmountField : public QWidget {
    Q_OBJECT
  public:
    SettingsAmountField(double value, const QString& unit, const QString& placeholder,
                        std::function<void(double)> onSave, QWidget* parent = nullptr);

    CommitLineEdit* edit() const { return edit_; }
    void setUnit(const QString& unit);
    QString unit() const;
    // The one saving step: parse, hand on, show the tidy form; or show the problem.
    void save();
    // Why the last saved text was refused, empty when it was not.
    QString problem() const { return problem_; }

    // The editable text of an amount: locale decimals, no grouping, 0 to 2 fraction digits.
    static QString text(double value);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void showProblem(const QString& problem);

    CommitLineEdit* edit_;
    KitLabel* unit_;
    KitLabel* problemLabel_ = nullptr;
    QString problem_;
    std::function<void(double)> onSave_;
};

// One line of free text on a well of the given width; handed on exactly as typed. Neither
// field reads its value again while it is shown: after a save it keeps what it shows.
class SettingsTextField : public QWidget {
    Q_OBJECT
  public:
    SettingsTextField(const QString& value, const QString& placeholder, int width,
                      std::function<void(const QString&)> onSave, QWidget* parent = nullptr);
    CommitLineEdit* edit() const { return edit_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    CommitLineEdit* edit_;
};

// The accent colour row: preset swatches, an extra swatch for any other colour, the
// eyedropper that opens the colour panel, and a hex field.
class AccentPicker : public QWidget {
    Q_OBJECT
  public:
    static const std::vector<quint32>& presets();

    AccentPicker(std::function<void(const QString&)> onPick, QWidget* parent = nullptr);

    // The stored accent text; a different one replaces the shown text, but never while the
    // field is being edited.
    void setHex(const QString& hex);
    QString hex() const { return hex_; }
    // The preset drawn ringed, -1 for none.
    int selectedPreset() const;
    bool extraShown() const;
    CommitLineEdit* field() const { return field_; }
    QAbstractButton* presetButton(int i) const { return swatches_.at(std::size_t(i)); }
    QAbstractButton* eyedropper() const { return dropper_; }
    // Commits the typed text.
    void save();
    // Opens the shared colour panel at the stored colour.
    void openPanel();
    // Where the ring of a preset (-1: of the extra swatch) is drawn, in the picker's coordinates.
    QRectF ringRect(int preset) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString hex_;
    std::function<void(const QString&)> onPick_;
    std::vector<QAbstractButton*> swatches_;
    QWidget* extra_ = nullptr;
    QAbstractButton* dropper_ = nullptr;
    CommitLineEdit* field_ = nullptr;
};

// Where the colour panel reports while the eyedropper is in use: the action of the picker
// that last opened it, kept after that picker has gone.
namespace AccentTarget {
void setOnPick(std::function<void(const QString&)> onPick);
// What the panel's colour change does.
void changed(const QColor& color);
}  // namespace AccentTarget

// A 34 × 34 preview of the logo the report will carry for a logo mode.
class ReportLogoWell : public QWidget {
    Q_OBJECT
  public:
    explicit ReportLogoWell(QWidget* parent = nullptr);
    void setMode(const QString& mode);
    QString mode() const { return mode_; }
    // Whether an image (not the "photo" symbol) is drawn now.
    bool showsImage() const;
    QSize sizeHint() const override { return QSize(34, 34); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString mode_;
    QString shown_;  // the mode, and for a custom logo its file's time and size, last painted
};

// A row's footnote: 10 pt Theme.dim, wrapping, at most three lines. Its text is shaped once per
// text and font, and the lines for a width are found from the shaped text's break points, so
// the layouts' many questions of its height (a few widths each while the page settles) shape
// nothing; it paints each line's part of the shaped glyphs, found for its width and kept from
// one paint to the next. The lines break where a wrapping label breaks them.
class SettingsFootnote : public WrapText {
    Q_OBJECT
  public:
    explicit SettingsFootnote(const QString& text, QWidget* parent = nullptr);
    ~SettingsFootnote() override;
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // A place the text may break: the position after it, and the text's x there and at the end
    // of what comes before it without its trailing spaces.
    struct Break {
        int at;
        double x, inkX;
    };
    // False for a text this does not lay out itself (explicit line breaks).
    bool shape() const;
    // Where each line starts, and the text's length last.
    std::vector<int> lineStarts(double width) const;
    int textHeight(int lines) const;

    mutable QString shapedText_;
    mutable QFont shapedFont_;
    mutable bool plain_ = false;
    mutable double lineHeight_ = 0;
    mutable std::vector<Break> breaks_;
    mutable std::unique_ptr<QTextLayout> shaped_;  // the whole text on one line
    mutable int shapes_ = 0;                       // counts the texts shaped
    // The glyphs painted for paintedSize_ and the shaping paintedShape_, placed in their lines,
    // and the lines' height.
    std::vector<QGlyphRun> painted_;
    QSize paintedSize_;
    int paintedShape_ = -1;
    double paintedHeight_ = 0;
};
