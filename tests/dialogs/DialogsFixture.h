#pragma once
// Shared set-up of the dialog tests: the data module, optionally the main window, and
// modal windows answered by scripts in the order they open.
#include "foundation/HVDataModule.h"
#include "foundation/HVDialogForm.h"
#include "foundation/HVMainForm.h"
#include "foundation/HVMainForm_Options.h"
#include "foundation/HVModalRunner.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <deque>
#include <functional>
#include <memory>

#include <ostream>

// Texts read as texts in failure messages.
inline void PrintTo(const QString &AText, std::ostream *AOut) { *AOut << '"' << AText.toStdString() << '"'; }

namespace hvtest {

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TfrmHVBase::SetScreenSizeOverride(QSize(1600, 1000));
        SetFadeOptionReader([] { return false; });
        Options.ConfirmDelete = true;
        dm = std::make_unique<TdmHalvoran>();
        SetModalRunner([this](QDialog *AForm) {
            ++modalRuns;
            if (scripts.empty()) {
                ADD_FAILURE() << "no script for " << AForm->metaObject()->className();
                return int(mrCancel);
            }
            auto script = std::move(scripts.front());
            scripts.pop_front();
            return script(AForm);
        });
    }
    void TearDown() override {
        SetModalRunner({});
        TfrmMain::Hooks() = {};
        TfrmMain::NewGoalHook() = {};
        main.reset();
        frmMain = nullptr;
        FlushDeletes();
        dm.reset();
        TfrmHVBase::SetScreenSizeOverride(QSize());
        SetFadeOptionReader({});
        Options.ConfirmDelete = false;
    }
    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The next modal window of type T is shown, driven by AScript, and answers its modal result.
    template <class T> void Next(std::function<void(T &)> AScript) {
        scripts.push_back([AScript](QDialog *AForm) {
            auto *form = qobject_cast<T *>(AForm);
            if (!form) {
                ADD_FAILURE() << "unexpected window " << AForm->metaObject()->className();
                return int(mrCancel);
            }
            form->show();
            AScript(*form);
            return form->ModalResult();
        });
    }

    // The main window with its tables and clones, not shown.
    TfrmMain &Main() {
        if (!main) {
            TfrmHVMain::StartupPause() = 0;
            main = std::make_unique<TfrmMain>();
            frmMain = main.get();
            main->Tables()->OpenClones();
        }
        return *main;
    }

    std::unique_ptr<TdmHalvoran> dm;
    std::unique_ptr<TfrmMain> main;
    std::deque<std::function<int(QDialog *)>> scripts;
    int modalRuns = 0;
};

} // namespace hvtest
