#pragma once
// The lines of an input as the readers of text files see them (CR LF, LF or CR; UTF-8 or
// Windows-1252).
#include "platform/core/HVCompat.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace hvfuzz {
inline QStringList Lines(const uint8_t *data, size_t size) {
    const QString text = DecodeText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r')) {
            lines << text.mid(start, i - start);
            if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}
} // namespace hvfuzz
