// Runs one removal or reset on a database and stops for good at a chosen step, so that a test
// can kill it there: bulk_change_child <database> <reset | remove:NAME> <backup | change>.
// Prints "held" when it has stopped; runs to the end when the step never comes.
#include "store/bulk_change.h"
#include "store/store.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    QCoreApplication app(argc, argv);
    Store store(QString::fromUtf8(argv[1]));
    const QString what = QString::fromUtf8(argv[2]);
    const auto change = what == QLatin1String("reset") ? store.resetChange()
                                                        : store.removeChange(what.section(QLatin1Char(':'), 1), false);
    if (!change) return 3;
    const BulkChange::Step holdAt =
        std::strcmp(argv[3], "backup") == 0 ? BulkChange::Step::backup : BulkChange::Step::change;
    change->setOnProgress([holdAt](BulkChange::Step step, double fraction) {
        // Midway: part of the copy written, or the first statement of the change done.
        if (step != holdAt || fraction <= 0 || fraction >= 1) return;
        std::fputs("held\n", stdout);
        std::fflush(stdout);
        for (;;) ::pause();
    });
    return change->run() ? 0 : 1;
}
