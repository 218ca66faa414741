#pragma once

#include <QObject>

// The process-wide logo version counter. Every view that shows a client logo connects to
// changed() and repaints; raising the counter after a logo is saved (and when the guided tour
// swaps its demo data in or out) makes every badge redraw. The value only grows.
class LogoStore : public QObject {
    Q_OBJECT
  public:
    // Created on first use (on the main thread) and kept for the whole run.
    static LogoStore& shared();

    qint64 version() const { return version_; }
    // Stores the value, then emits changed(), also when it is unchanged.
    void setVersion(qint64 value);
    // version += 1.
    void raise();

  signals:
    void changed();

  private:
    LogoStore();
    qint64 version_ = 0;
};
