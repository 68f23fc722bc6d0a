// The online service's download answer: any text must give whole rows or a refusal.
#include "foundation/HVDataSet.h"
#include "foundation/OnlineDownload.h"
#include "fuzz/FuzzTarget.h"

#include <exception>

HV_FUZZ_TARGET(download_answer) {
    const QString text = QString::fromUtf8(hvfuzz::Bytes(data, size));
    try {
        THVDataSet table;
        CreateDownloadTable(table);
        TDownloadRowContext context;
        context.Athlete = QStringLiteral("Ann");
        context.IsNew = [](TDateTime) { return true; };
        context.SaveSamples = [](const QString &ASamples, TDateTime ADuration, TDateTime AStart, QString &AFile) {
            AFile = HeartSampleLines(ASamples, ADuration, AStart).isEmpty() ? QString() : QStringLiteral("h.raw");
            return true;
        };
        ReadDownloadAnswer(text, table, context);
        for (table.First(); !table.Eof(); table.Next())
            for (int i = 0; i < table.FieldCount(); ++i)
                (void)table.Fields(i)->AsString();
    } catch (const std::exception &) {
        // A refusal is an answer; a crash or a hang is not.
    }
    return 0;
}
