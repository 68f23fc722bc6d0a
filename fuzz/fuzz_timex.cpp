// Timex exports come from the maker's software and sample files are copied by hand: any bytes
// must read or be refused, and a sample file written from an export must read back.
#include "fuzz/FuzzTarget.h"
#include "recordings/TimexFile.h"

#include <cstdlib>

HV_FUZZ_TARGET(timex) {
    QStringList lines;
    if (!ReadTextLines(hvfuzz::WriteTempFile(data, size, QStringLiteral("t.csv")), lines))
        std::abort();
    TTimexSession session;
    ReadTimexSession(lines, session);
    for (const bool km : {false, true}) {
        QStringList samples;
        if (!TimexSampleLines(lines, km, samples))
            continue;
        // Every line kept has a kind; the first one is never read.
        for (qsizetype i = 1; i < samples.size(); ++i)
            if (TimexLineKind(samples[i]).isNull() || samples[i].contains(QLatin1Char('"')))
                std::abort();
        std::vector<TTimexRow> rows;
        if (ReadTimexRows(samples, rows) && rows.size() != size_t(samples.size() - 1))
            std::abort();
    }
    // The same bytes as a sample file.
    std::vector<TTimexRow> rows;
    ReadTimexRows(lines, rows);
    std::vector<double> rates;
    TimexHeartRates(lines, true, rates);
    TimexHeartRates(lines, false, rates);
    double value = 0;
    for (const QString &line : lines.mid(0, 50))
        TryGetCSVField(line, 1, value);
    return 0;
}
