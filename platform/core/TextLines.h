#pragma once
// The lines of a text as ReadTextLines splits them (CR LF, LF or a lone CR; a break at the
// very end opens no extra line), for readers handed bytes rather than a file.

#include <QString>
#include <QStringList>

QStringList SplitTextLines(const QString &text);
