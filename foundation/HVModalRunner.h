#pragma once
// The small modal windows of the form framework (address prompt, error report, tips,
// date range, print preview and the print dialog) are shown through here, so a test can
// drive a window through its handlers in place of a modal loop.

#include <functional>

class QDialog;

// Gets the window ready to show and returns the modal result it closed with.
using TModalRunner = std::function<int(QDialog *AForm)>;
void SetModalRunner(TModalRunner ARunner);  // empty: the window's own modal loop
bool HasModalRunner();

// Shows AForm through AShowModal, or hands it to the installed runner.
int RunModal(QDialog *AForm, const std::function<int()> &AShowModal);

// Closes AForm with AResult when AQuery lets it (ACanClose stays True); otherwise the
// window stays open and AModalResult goes back to 0 (no result).
void CloseModalWithQuery(QDialog *AForm, int &AModalResult, int AResult,
                         const std::function<void(bool &ACanClose)> &AQuery);
