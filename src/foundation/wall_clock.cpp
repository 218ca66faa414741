/*
 * Reads Qt's millisecond system time and returns it as fractional seconds.
 */
#include "foundation/wall_clock.h"

#include <QDateTime>

double wallClockNow() {
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}
