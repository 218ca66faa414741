#pragma once

#include "model/billing_step.h"

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// The coloured badge of one billing step: the step's symbol and its text in capitals.
// Solid pills are filled with the step's colour and carry white content (a deep shade of the
// colour where white would not read); the others are a tinted outline in the step's colour.
class BillingPill : public QWidget {
    Q_OBJECT
public:
    // `text` replaces the step's label.
    explicit BillingPill(BillingStep step, std::optional<QString> text = std::nullopt,
                         bool solid = true, bool small = false, bool showIcon = true,
                         QWidget* parent = nullptr);

    BillingStep step() const { return step_; }
    const std::optional<QString>& text() const { return text_; }
    bool solid() const { return solid_; }
    bool isSmall() const { return small_; }
    bool showIcon() const { return showIcon_; }

    void setStep(BillingStep step);
    void setText(const std::optional<QString>& text);
    void setSolid(bool solid);
    void setSmall(bool small);
    void setShowIcon(bool showIcon);

    // The text as drawn: the text (else the step's label) in capitals.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The look of a pill, shared with the billing trail's button.
    struct Look {
        BillingStep step = BillingStep::completed;
        QString text;  // as drawn, already in capitals
        bool solid = true;
        bool small = false;
        bool showIcon = true;
    };
    static Look look(BillingStep step, const QString& text, bool solid, bool small, bool showIcon);
    static QSizeF size(const Look& look);
    // What a pill is painted in: white content on a solid pill where white reads on the step's
    // colour (else a deep shade of that colour); an outlined pill's content reads on its tint.
    struct Colors {
        QColor fill, content, border;
    };
    static Colors colors(BillingStep step, bool solid);
    // Draws the pill centred in rect at its own size.
    static void paint(QPainter& p, const QRectF& rect, const Look& look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changedLook();

    BillingStep step_;
    std::optional<QString> text_;
    bool solid_;
    bool small_;
    bool showIcon_;
};
