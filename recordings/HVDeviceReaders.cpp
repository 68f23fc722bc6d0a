/*
 * Maps each chart kind to its component name and to its chart maker in the one shared registry
 * that InstallDeviceReaders fills.
 */
#include "recordings/HVDeviceReaders.h"

QString DeviceChartName(TDeviceChart AKind) {
    static const char *const names[DeviceChartCount] = {
        "chtHRM", "chtPowerTap", "chtSLG", "chtTimex", "chtCardio", "chtHAC4", "chtSuunto",
        "chtGarmin", "chtSRM", "chtCateye", "chtTacx", "chtCompuTrainer", "chtiBike", "chtMoxy"};
    const int i = static_cast<int>(AKind);
    // A kind outside the table gives an empty name instead of reading past the array.
    return i >= 0 && i < DeviceChartCount ? QString::fromLatin1(names[i]) : QString();
}

TDeviceReaders &DeviceReaders() {
    // A function-local static, so every caller shares one registry, created on first use.
    static TDeviceReaders readers;
    return readers;
}

THeartChart *MakeDeviceChart(TDeviceChart AKind, QWidget *AParent) {
    const int i = static_cast<int>(AKind);
    if (i < 0 || i >= DeviceChartCount || !DeviceReaders().Charts[i])
        return nullptr;
    return DeviceReaders().Charts[i](AParent);
}
