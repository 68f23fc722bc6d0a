#include "foundation/HVModalRunner.h"

namespace {
TModalRunner &Runner() {
    static TModalRunner runner;
    return runner;
}
} // namespace

void SetModalRunner(TModalRunner ARunner) { Runner() = std::move(ARunner); }

bool HasModalRunner() { return bool(Runner()); }

int RunModal(QDialog *AForm, const std::function<int()> &AShowModal) {
    if (Runner())
        return Runner()(AForm);
    return AShowModal();
}
