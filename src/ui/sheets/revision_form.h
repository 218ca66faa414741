#pragma once

// The model behind the revision sheet: starts a new revision of a project or moves the start
// of one. It works out the window the start may lie in, offers now, the start of the last
// working session or a picked moment on a day's strip, tells how much tracked time changes
// revision, and writes through the store.

#include "store/records.h"
#include "store/store.h"
#include "ui/sheets/form_property.h"

#include <QObject>

#include <optional>
#include <utility>
#include <vector>


enum class RevisionStartMode { now, lastSession, custom };

namespace RevisionStartModes {
inline constexpr RevisionStartMode allCases[] = {RevisionStartMode::now, RevisionStartMode::lastSession,
                                                 RevisionStartMode::custom};
}
QString rawValue(RevisionStartMode mode);
QString label(RevisionStartMode mode);

class RevisionForm : public QObject {
    Q_OBJECT
  signals:
    void changed();

  public:
    RevisionForm(const QString& project, std::optional<qint64> revisionID, Store& store,
                 QObject* parent = nullptr);

    const QString project;
    const std::optional<qint64> revisionID;
    Store& store;

    FORM_OBSERVED(QString, name, setName, QString())
    FORM_OBSERVED(RevisionStartMode, mode, setMode, RevisionStartMode::now)
    FORM_OBSERVED(double, customAt, setCustomAt, 0)
    FORM_OBSERVED(double, day, setDay, 0)

  public:
    int number() const { return number_; }
    double lower() const { return lower_; }
    double upper() const { return upper_; }
    std::optional<double> lastSession() const { return lastSession_; }
    const std::vector<double>& workDays() const { return workDays_; }

    static std::optional<double> sessionStart(const std::vector<SegmentRow>& segments, double gap = 1800);

    bool isMove() const { return revisionID.has_value(); }
    double upperBound() const;
    double chosenAt() const;
    QString revLabel() const { return QStringLiteral("R") + QString::number(number_); }
    bool canUseLastSession() const { return lastSession_ && *lastSession_ > lower_; }
    std::vector<SegmentRow> dayBlocks() const;
    std::pair<double, double> dayRange() const;
    double movedSeconds() const;
    QString fromLabel() const;
    bool previewMoves() const { return movedSeconds() >= 60; }
    bool canGoBack() const;
    bool canGoForward() const;
    // A start clamped into the window.
    double clamp(double t) const;

    void stepDay(bool back);
    // Writes the revision; false when the store did not take it: the revision to move is gone,
    // or the write was refused (`problem` then says why).
    bool save(Store::WriteProblem* problem = nullptr);

  private:
    int number_ = 1;
    double lower_ = 0;
    double upper_ = 0;
    std::optional<double> lastSession_;
    std::vector<double> workDays_;
};
