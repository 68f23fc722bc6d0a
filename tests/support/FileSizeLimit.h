#pragma once
// While one lives, no file of this process grows past ABytes, as where a disk is full: the
// write that would pass it fails (EFBIG, "File too large"), and the signal it would raise is
// ignored meanwhile.
#include <csignal>
#include <sys/resource.h>

namespace hvtest {

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t ABytes) {
        ::getrlimit(RLIMIT_FSIZE, &FBefore);
        FSignal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FBefore;
        limit.rlim_cur = ABytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FBefore);
        ::signal(SIGXFSZ, FSignal);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit FBefore{};
    sighandler_t FSignal = SIG_DFL;
};

} // namespace hvtest
