#include "model/app_model.h"

// Stepping through the guided tour over the demo store.

void AppModel::tourGo(int step) {
    (void)step;
}

void AppModel::tourAddFilming() {}

void AppModel::tourRemoveFilming(bool refreshing) {
    (void)refreshing;
}
