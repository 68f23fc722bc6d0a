/*
 * A single process-wide runner, held in a function-local static, decides whether RunModal uses the
 * window's own loop or hands the window to a test's function.
 */
#include "foundation/HVModalRunner.h"

#include <QDialog>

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

void CloseModalWithQuery(QDialog *AForm, int &AModalResult, int AResult,
                         const std::function<void(bool &ACanClose)> &AQuery) {
    // The result is set before the query runs, so the query sees the result the close would give;
    // a refusal resets it to 0.
    AModalResult = AResult;
    bool canClose = true;
    AQuery(canClose);
    if (!canClose) {
        AModalResult = 0;
        return;
    }
    AForm->done(AResult);
}
