#include "editor/HeartImportKinds.h"

// One block per device kind; keep them in the order of TDeviceChart.
void InstallHeartImportKinds() {
    [[maybe_unused]] THeartImportKinds &k = HeartImportKinds();
}
