/*
 * Reads a Tacx export with the shared trainer reader. When the reader found no start, the start
 * comes from the text's first line; if that line will not parse, a warning is shown and the
 * current time is used.
 */
#include "recordings/HVTacxChart.h"

#include "platform/ui/MessageService.h"

#include <algorithm>

TDateTime ParseTacxDateTime(const QString &AText) {
    TDateTime start = 0;
    if (TryParseTacxDateTime(AText, start))
        return start;
    MessageDlg(QStringLiteral("Date and time could not be decoded from \"") + AText +
                   QStringLiteral("\", using todays date and time instead.\r\n\r\n"
                                  "Please send this information to Halvoran support for a fix."),
               mtWarning, mbOK);
    return Now();
}

bool THVTacxChart::ReadRecording(const QString &AFileName, TTrainerRecording &ARecording) {
    QStringList lines;
    const bool read = ReadTacxFile(AFileName, ARecording, &lines);
    if (read && !ARecording.StartRead)
        ARecording.Start = ParseTacxDateTime(lines.value(0));
    return read;
}

// The session distance is the largest entry of the distance column, not necessarily its last one.
double THVTacxChart::SessionDistanceOf(const std::vector<double> &ADistances) const {
    return *std::max_element(ADistances.begin(), ADistances.end());
}
