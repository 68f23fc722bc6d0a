#include "recordings/HVUtilities_Rows.h"

QString GetTabSeparatedField(const QStringList &AList, int ALine, int AField) {
    if (ALine < 0 || ALine >= AList.size() || AField < 0)
        return QString();
    QStringView line(AList.at(ALine));
    QStringView field;
    for (int i = 0; i <= AField; ++i) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) {
            field = line;
            continue;   // the rest stays: every later field is the last one
        }
        field = line.left(tab);
        line = line.mid(tab + 1);
    }
    return field.toString();
}
