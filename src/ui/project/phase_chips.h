#pragma once

// Two small views several cards share: the chips of filming and pre-production time, and
// the tag that marks a quantity changed by the rounding of billed time.

#include "foundation/category.h"
#include "store/cost_model.h"

#include <QStringList>
#include <QWidget>

class QHBoxLayout;

// "Filming …" then "Pre-production …", at the leading edge.
class PhaseChips : public QWidget {
    Q_OBJECT
  public:
    explicit PhaseChips(const PhaseTotals& totals, QWidget* parent = nullptr);
    void setTotals(const PhaseTotals& totals);
    // The chips' texts in order.
    QStringList texts() const { return texts_; }

  private:
    PhaseTotals totals_;
    QStringList texts_;
    QHBoxLayout* row_ = nullptr;
};

// A small "billed as …" label, never shortened.
class BilledTag : public QWidget {
    Q_OBJECT
  public:
    explicit BilledTag(const QString& text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
};
