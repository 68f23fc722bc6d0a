// Table files come from disk, archives and backups: any bytes must load or be refused.
#include "fuzz/FuzzTarget.h"
#include "platform/dataset/DataSet.h"

#include <exception>

HV_FUZZ_TARGET(dataset_file) {
    const QString path = hvfuzz::WriteTempFile(data, size, QStringLiteral("table.hvd"));
    try {
        hv::DataSet table;
        table.LoadFromFile(path);
        for (table.First(); !table.Eof(); table.Next()) {
            for (int i = 0; i < table.FieldCount(); ++i)
                (void)table.Fields(i)->AsString();
        }
    } catch (const std::exception &) {
        // Refusing a damaged file is the expected answer.
    }
    return 0;
}
