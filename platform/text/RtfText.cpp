#include "platform/text/RtfText.h"

#include <QStringDecoder>
#include <vector>

namespace hv {

namespace {

// Deeper groups than this end the reading: real documents stay far below it.
constexpr int kMaxDepth = 256;

// Destinations whose contents are not document text.
bool IsSkippedDestination(const QByteArray &AWord) {
    // Matched by the exact word; a group opening with any of these is dropped together with all
    // the groups nested in it.
    static const char *const names[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer",
                                        "headerl", "headerr", "headerf", "footerl", "footerr", "footerf",
                                        "footnote", "listtable", "listoverridetable", "revtbl", "rsidtbl",
                                        "generator", "xmlnstbl", "themedata", "colorschememapping",
                                        "latentstyles", "datastore", "object", "filetbl", "pgdsctbl",
                                        "operator", "author", "title", "subject", "company", "comment"};
    for (const char *name : names)
        if (AWord == name)
            return true;
    return false;
}

struct TGroupState {
    bool Skip = false;   // inside a destination that is not text
    int UnicodeSkip = 1; // substitutes after \uN (\ucN)
};

class TRtfReader {
public:
    // Holds a reference to ARtf, so the array must outlive the reader; decoding starts as
    // Windows-1252 until \ansicpg changes it.
    explicit TRtfReader(const QByteArray &ARtf) : FData(ARtf) { SetCodePage(1252); }

    QString Read() {
        std::vector<TGroupState> stack;
        TGroupState state;
        int pendingSkip = 0;   // substitute characters still to drop after \uN
        const qsizetype n = FData.size();
        qsizetype i = 0;
        while (i < n) {
            const char c = FData[i];
            if (c == '{') {
                // At kMaxDepth open groups reading stops, keeping the text read so far.
                if (int(stack.size()) >= kMaxDepth)
                    break;
                Flush();
                stack.push_back(state);
                pendingSkip = 0;
                ++i;
                continue;
            }
            if (c == '}') {
                Flush();
                if (stack.empty())
                    break;   // the document's own group has ended
                state = stack.back();
                stack.pop_back();
                pendingSkip = 0;
                ++i;
                continue;
            }
            if (c == '\\') {
                ++i;
                if (i >= n)
                    break;
                const char d = FData[i];
                if (d == '\'') {
                    // \'hh: a byte of the code page.
                    int value = 0;
                    int digits = 0;
                    ++i;
                    // At most two hex digits are taken, so "\'e9" gives byte 0xE9 for the code
                    // page to decode later, while "\'g" takes none and appends nothing.
                    while (digits < 2 && i < n) {
                        const int h = HexValue(FData[i]);
                        if (h < 0)
                            break;
                        value = value * 16 + h;
                        ++digits, ++i;
                    }
                    if (pendingSkip > 0) {
                        --pendingSkip;
                        continue;
                    }
                    if (!state.Skip && digits > 0)
                        FBytes.append(char(value));
                    continue;
                }
                if (IsLetter(d)) {
                    QByteArray word;
                    // Words longer than 32 letters keep their first 32 and the rest is passed
                    // over, so they match no known word.
                    while (i < n && IsLetter(FData[i]) && word.size() < 32)
                        word.append(FData[i++]);
                    while (i < n && IsLetter(FData[i]))
                        ++i;
                    bool hasParam = false, negative = false;
                    long long param = 0;
                    if (i < n && FData[i] == '-') {
                        negative = true;
                        ++i;
                    }
                    int paramDigits = 0;
                    // Only the first ten digits count, which keeps the value well inside long
                    // long; any further digits are consumed and ignored.
                    while (i < n && FData[i] >= '0' && FData[i] <= '9') {
                        if (paramDigits < 10)
                            param = param * 10 + (FData[i] - '0');
                        ++paramDigits, ++i;
                        hasParam = true;
                    }
                    if (negative)
                        param = -param;
                    if (i < n && FData[i] == ' ')
                        ++i;   // the delimiter belongs to the control word
                    ControlWord(word, hasParam, param, state, pendingSkip);
                    continue;
                }
                // A control symbol.
                ++i;
                // \* marks the rest of the group as not text, whatever control word follows it.
                if (d == '*') {
                    state.Skip = true;
                    continue;
                }
                if (pendingSkip > 0) {
                    --pendingSkip;
                    continue;
                }
                if (state.Skip)
                    continue;
                // Escaped braces and backslashes are ASCII, so they join the code-page bytes like
                // plain text.
                if (d == '\\' || d == '{' || d == '}')
                    FBytes.append(d);
                else if (d == '~')
                    Append(QChar(0x00A0));
                else if (d == '_')
                    Append(QChar(0x2011));
                else if (d == '\n' || d == '\r')
                    Append(QLatin1Char('\n'));   // "\" before a line end is a paragraph break
                continue;
            }
            ++i;
            if (c == '\r' || c == '\n')
                continue;   // line ends of the source are not text
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            if (!state.Skip)
                FBytes.append(c);
        }
        // Decodes any bytes left when the input ends without its closing brace.
        Flush();
        return FText;
    }

private:
    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static int HexValue(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void ControlWord(const QByteArray &AWord, bool AHasParam, long long AParam, TGroupState &AState,
                     int &APendingSkip) {
        if (IsSkippedDestination(AWord)) {
            AState.Skip = true;
            return;
        }
        if (AWord == "ansicpg" && AHasParam) {
            // Pending bytes are decoded with the old page first, so text before the switch keeps
            // its characters.
            Flush();
            SetCodePage(int(AParam));
            return;
        }
        if (AWord == "uc" && AHasParam) {
            AState.UnicodeSkip = AParam < 0 ? 0 : int(std::min<long long>(AParam, 8));
            return;
        }
        if (AState.Skip)
            return;
        if (AWord == "u" && AHasParam) {
            long long code = AParam < 0 ? AParam + 65536 : AParam;
            if (code < 0 || code > 0xFFFF)
                code = 0xFFFD;
            Append(QChar(char16_t(code)));
            APendingSkip = AState.UnicodeSkip;
            return;
        }
        if (AWord == "par" || AWord == "line" || AWord == "sect" || AWord == "page" || AWord == "row")
            Append(QLatin1Char('\n'));
        else if (AWord == "tab" || AWord == "cell")
            Append(QLatin1Char('\t'));
        else if (AWord == "emdash")
            Append(QChar(0x2014));
        else if (AWord == "endash")
            Append(QChar(0x2013));
        else if (AWord == "lquote")
            Append(QChar(0x2018));
        else if (AWord == "rquote")
            Append(QChar(0x2019));
        else if (AWord == "ldblquote")
            Append(QChar(0x201C));
        else if (AWord == "rdblquote")
            Append(QChar(0x201D));
        else if (AWord == "bullet")
            Append(QChar(0x2022));
    }

    void SetCodePage(int APage) {
        // \ansicpg1251 asks for "windows-1251"; an unknown page falls back to windows-1252, and to
        // Latin-1 if that is unavailable too.
        const QByteArray name = "windows-" + QByteArray::number(APage);
        QStringDecoder decoder(name.constData());
        FDecoder = decoder.isValid() ? std::move(decoder) : QStringDecoder("windows-1252");
        if (!FDecoder.isValid())
            FDecoder = QStringDecoder(QStringDecoder::Latin1);
    }
    void Append(QChar AChar) {
        // Flushing first places the character after the text bytes that preceded it.
        Flush();
        FText.append(AChar);
    }
    void Flush() {
        if (FBytes.isEmpty())
            return;
        // Decodes the pending bytes as one run and empties the buffer, so each byte is decoded
        // only once.
        FText += FDecoder.decode(FBytes);
        FBytes.clear();
    }

    const QByteArray &FData;
    QByteArray FBytes;   // code-page bytes not yet decoded
    QString FText;
    QStringDecoder FDecoder;
};

} // namespace

// A fresh reader for each call, so no state carries over between documents.
QString RtfToPlainText(const QByteArray &ARtf) { return TRtfReader(ARtf).Read(); }

} // namespace hv
