// Printing and previewing a control: the print dialog is answered with a PDF file.
#include "foundation/HVModalRunner.h"
#include "foundation/HVReportPreview.h"
#include "foundation/HVUtilities.h"
#include "support/TestEnv.h"
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Each test writes to a page.pdf in the test home folder and counts how many print dialogs the
// modal runner has answered.
struct PrintTest : ::testing::Test {
    QString pdf;
    int dialogs = 0;
    void SetUp() override {
        TfrmHVBase::SetScreenSizeOverride(QSize(1600, 1000));
        pdf = hvtest::homeDir() + "/page.pdf";
    }
    void TearDown() override {
        SetModalRunner({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmHVBase::SetScreenSizeOverride(QSize());
    }
    // The print dialog prints to the PDF file (or is cancelled); APreview drives the preview.
    void Answer(bool APrint, std::function<void(TrepHVPreview *)> APreview = {}) {
        // Every modal form the printing code opens comes here instead of running an event loop: a
        // print dialog is pointed at the PDF file and accepted or rejected, a preview form is
        // shown so visibility checks work and is then handed to APreview, and any other form just
        // returns 0.
        SetModalRunner([this, APrint, APreview](QDialog *AForm) {
            if (auto *dlg = qobject_cast<QPrintDialog *>(AForm)) {
                ++dialogs;
                dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
                dlg->printer()->setOutputFileName(pdf);
                // On Rejected the caller is expected to print nothing, which the cancelled-dialog
                // test checks by the PDF not existing.
                return int(APrint ? QDialog::Accepted : QDialog::Rejected);
            }
            if (auto *preview = qobject_cast<TrepHVPreview *>(AForm)) {
                preview->show();
                if (APreview)
                    APreview(preview);
            }
            return 0;
        });
    }
    // Width and height of the PDF's first page.
    QSize PageSize() const {
        QFile f(pdf);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The page box is read from the PDF as text, and the first match is taken as the first
        // page. Sizes are in points, truncated to int; a missing file or no match gives an invalid
        // QSize, so the ASSERTs on isValid stop the test.
        const QRegularExpressionMatch m =
            QRegularExpression("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]").match(QString::fromLatin1(f.readAll()));
        return m.hasMatch() ? QSize(int(m.captured(1).toDouble()), int(m.captured(2).toDouble())) : QSize();
    }
};

} // namespace

TEST_F(PrintTest, ControlPrintsLandscapeAndMemoPortrait) {
    QLabel chart("chart picture");
    chart.resize(300, 200);
    Answer(true);
    PrintControlImage(&chart);
    QSize page = PageSize();
    ASSERT_TRUE(page.isValid());
    // A picture-like control prints on a landscape page.
    EXPECT_GT(page.width(), page.height());

    // The old file is removed so the next PageSize reads only the memo's output, not the chart's
    // leftover page.
    QFile::remove(pdf);
    QPlainTextEdit memo;
    memo.setPlainText("Goal:\tSub-3 marathon\nwith a long line that wraps on the page");
    PrintControlImage(&memo);
    page = PageSize();
    ASSERT_TRUE(page.isValid());
    EXPECT_LT(page.width(), page.height());
    // One print dialog for each PrintControlImage call.
    EXPECT_EQ(dialogs, 2);
}

TEST_F(PrintTest, CancelledPrintDialogPrintsNothing) {
    QLabel chart("chart");
    Answer(false);
    PrintControlImage(&chart);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintTest, PreviewShowsThePageAndPrintsFromIt) {
    // Stored as true so the preview's canvas-print item starts checked.
    RegWriteBool("\\Software\\Halvoran\\RV3\\Options\\", "CanvasPrint", true);
    QPlainTextEdit memo;
    memo.setPlainText("Notes");
    bool portrait = false, canvas = false;
    Answer(true, [&](TrepHVPreview *p) {
        portrait = p->imgPortrait->isVisible() && !p->imgLandscape->isVisible();
        canvas = p->dxmCanvasPrint->isChecked();
        EXPECT_FALSE(p->dxmSave->isEnabled());
        // Unchecking is expected to be saved: the later read uses true as its default, so a false
        // result can only come from a write.
        p->dxmCanvasPrint->setChecked(false);
        // Printing from the preview goes through the runner's print-dialog branch, which writes
        // the PDF.
        p->dxmPrint->trigger();
    });
    PreviewControlImage(&memo);
    EXPECT_TRUE(portrait);
    EXPECT_TRUE(canvas);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_FALSE(RegReadBool("\\Software\\Halvoran\\RV3\\Options\\", "CanvasPrint", true));

    QLabel chart("chart");
    chart.resize(200, 100);
    bool landscape = false;
    Answer(true, [&](TrepHVPreview *p) {
        landscape = p->imgLandscape->isVisible() && !p->imgPortrait->isVisible();
        // The chart preview is closed without printing.
        p->dxmClose->trigger();
    });
    PreviewControlImage(&chart);
    EXPECT_TRUE(landscape);
}
