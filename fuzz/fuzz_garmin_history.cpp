// Training Center histories and TCX files: any bytes split into sessions (as a history when
// the first byte is odd, else as TCX) or are refused with a reason; every session found
// converts or is refused, and what converts reads back.
#include "fuzz/FuzzTarget.h"
#include "fuzz/XmlFuzzCheck.h"
#include "recordings/HVGarminHistory.h"

#include <algorithm>

HV_FUZZ_TARGET(garmin_history) {
    const QByteArray bytes = hvfuzz::Bytes(data, size);
    TGarminHistory history;
    // Session files are only looked for (a new session is one without its file), never written.
    static const QString folder = hvfuzz::ScratchDir();
    history.FilesFolder = folder;
    QString error;
    const bool split = size > 0 && (data[0] & 1) ? history.SplitHSTHistory(bytes, &error)
                                                 : history.SplitTCXHistory(bytes, &error);
    if (!split && error.isEmpty())
        std::abort();
    if (!std::is_sorted(history.Sessions.begin(), history.Sessions.end(),
                        [](const TGarminSession &a, const TGarminSession &b) { return a.ExerciseDateTime < b.ExerciseDateTime; }))
        std::abort();
    const size_t count = std::min<size_t>(history.Sessions.size(), 8);
    for (size_t i = 0; i < count; ++i) {
        const TGarminSession &s = history.Sessions[i];
        std::string out;
        QString reason;
        if (history.SessionText(s.ExerciseSport, s.ExerciseStartIndex, s.ExerciseEndIndex, s.Offset,
                                s.ExerciseDateTime, out, &reason)) {
            hvfuzz::RequireReadable(out);
            // A TCX session's samples never run backwards (a history's may hold none).
            THeartData read;
            ParseHeartData(QByteArray(out.data(), qsizetype(out.size())), {}, read);
            const bool tcx = s.ExerciseStartIndex == -1 && s.ExerciseEndIndex < 0;
            if (tcx && read.Time.empty())
                std::abort();
            for (size_t k = 1; k < read.Time.size(); ++k)
                if (read.Time[k] < read.Time[k - 1])
                    std::abort();
        }
        else if (reason.isEmpty())
            std::abort();
    }
    return 0;
}
