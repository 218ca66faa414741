#pragma once

// One clickable row of a ranked project list: the rank (a pulsing dot for the live
// project, a check for a completed one), the name with a subtitle and the billing pill,
// the time split by task against the list's longest project, the total and
// post-production time and the money.

#include "model/stats_types.h"

#include <QWidget>

#include <functional>
#include <optional>

class CategoryBar;
class KitLabel;

class ProjectStatRow : public QWidget {
    Q_OBJECT
public:
    ProjectStatRow(const QString& rank, const ProjectStat& p, double longest, std::optional<QString> subtitle,
                   std::function<void()> onOpen, QWidget* parent = nullptr);

    // Shows other figures in the same row (its hover and a press on it stay).
    void setData(const QString& rank, const ProjectStat& p, double longest, std::optional<QString> subtitle);
    const ProjectStat& project() const { return p_; }
    bool hovering() const { return hovering_; }
    void click();

    // What the row shows (tests): the mark ("live", "done" or the rank) and the three figures.
    QString mark() const;
    QString totalText() const;
    QString postText() const;
    QString moneyText() const;
    bool hasPill() const;
    const std::optional<QString>& subtitle() const { return subtitle_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void build();

    ProjectStat p_;
    double longest_ = 0;
    QString rank_;
    std::optional<QString> subtitle_;
    std::function<void()> onOpen_;
    bool hovering_ = false;
    KitLabel* rankLabel_ = nullptr;
    KitLabel* name_ = nullptr;
    KitLabel* subtitleLabel_ = nullptr;
    CategoryBar* bar_ = nullptr;
    KitLabel* total_ = nullptr;
    KitLabel* post_ = nullptr;
    KitLabel* money_ = nullptr;
    QWidget* pill_ = nullptr;
};
