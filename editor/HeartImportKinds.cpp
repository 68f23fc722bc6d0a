/*
 * Creates the shared loader table on first use and returns it.
 */
#include "editor/HeartImportKinds.h"

THeartImportKinds &HeartImportKinds() {
    static THeartImportKinds kinds;
    return kinds;
}
