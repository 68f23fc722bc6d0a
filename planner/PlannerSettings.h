#pragma once
// Reading and writing the calendar's settings: a value stored under another kind reads
// as the default, and a setting that cannot be written keeps its old value.

#include <stdexcept>

template <class T, class F> T ReadSettingOr(F ARead, T ADefault) {
    try {
        return ARead();
    } catch (const std::exception &) {
        return ADefault;
    }
}

template <class F> void WriteSettingsQuietly(F AWrite) {
    try {
        AWrite();
    } catch (const std::exception &) {
    }
}
