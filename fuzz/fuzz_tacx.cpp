// Tacx exports are rich text: the rich-text reader takes any bytes to plain text, and the
// Tacx reader any such text to entries in six columns of one length, or none.
#include "fuzz/FuzzTarget.h"
#include "platform/text/RtfText.h"
#include "recordings/TrainerFiles.h"

#include <cstdlib>

HV_FUZZ_TARGET(tacx) {
    const QByteArray bytes = hvfuzz::Bytes(data, size);
    const QString text = hv::RtfToPlainText(bytes);
    if (text.size() > bytes.size())
        std::abort();   // every character of the text comes from at least one byte
    TTrainerRecording r;
    const bool read = ReadTacxLines(TacxTextLines(bytes), r);
    const size_t n = r.Count();
    if (read != (n > 0) || r.Distance.size() != n || r.Speed.size() != n || r.Power.size() != n ||
        r.Cadence.size() != n || r.Heart.size() != n)
        std::abort();
    return 0;
}
