#pragma once
// One fuzz target per reader of outside files. A target file says
//
//     HV_FUZZ_TARGET(name) { ...feed data/size to the reader...; return 0; }
//
// Built with HV_FUZZ (clang) it is a libFuzzer program `fuzz_<name>`; in the ordinary build
// every target is compiled into `test_fuzz_replay`, which feeds it each seed of
// tests/data/fuzz/<name>/ (inputs that once failed are kept there) and of the fixture
// folders listed one per line in fuzz/<name>.seeds.
#include <cstddef>
#include <cstdint>
#include <QByteArray>
#include <QString>

namespace hvfuzz {
using TargetFn = int (*)(const uint8_t *, size_t);
bool RegisterTarget(const char *name, TargetFn fn);
// The input as bytes, and as a file in a fresh temporary folder (for readers that take a path).
inline QByteArray Bytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}
QString WriteTempFile(const uint8_t *data, size_t size, const QString &name);
// A fresh temporary folder, emptied at every call.
QString ScratchDir();
} // namespace hvfuzz

#ifdef HV_FUZZ_LIBFUZZER
#define HV_FUZZ_TARGET(NAME) extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
#else
#define HV_FUZZ_TARGET(NAME)                                                                    \
    static int hvFuzzTarget_##NAME(const uint8_t *data, size_t size);                           \
    [[maybe_unused]] static const bool hvFuzzRegistered_##NAME =                                \
        hvfuzz::RegisterTarget(#NAME, &hvFuzzTarget_##NAME);                                    \
    static int hvFuzzTarget_##NAME(const uint8_t *data, size_t size)
#endif
