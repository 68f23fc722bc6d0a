#pragma once
// Every message box, question, input prompt and file dialog goes through here.
// The real implementation shows Qt dialogs (marshalled to the GUI thread); tests
// install a script that records what was shown and answers as the test says.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QColor;
class QWidget;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes = 0x1, mbNo = 0x2, mbOK = 0x4, mbCancel = 0x8, mbAbort = 0x10,
                  mbRetry = 0x20, mbIgnore = 0x40, mbAll = 0x80, mbNoToAll = 0x100,
                  mbYesToAll = 0x200, mbHelp = 0x400, mbClose = 0x800,
                  mbQuit = 0x1000 }; // "Quit": ends the program; the box's close and Escape choose it
using TMsgDlgButtons = int; // or-ed TMsgDlgBtn

// Modal results, as the forms use them.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                    mrYes = 6, mrNo = 7, mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14,
                    mrQuit = 15 };

// Application.MessageBox flags used by the program.
enum { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
       MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40 };
enum { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

namespace hv {

struct DialogRequest {
    enum Kind { Message, Input, OpenFile, SaveFile, SelectFolder, Colour } kind = Message;
    QString caption;
    QString text;          // message text or input prompt
    int dlgType = mtInformation;
    int buttons = mbOK;
    QString defaultValue;  // input: initial text; file: initial file name; colour: "#rrggbb"
    QString filter;        // file dialogs: "Text files (*.txt)|*.txt|..." or Qt form
    QString initialDir;
    bool multiSelect = false;
    int filterIndex = 1;   // file dialogs: the filter shown first (1-based)
    // Save dialogs: the extension a chosen name without one gets (withDefaultSuffix), before
    // the dialog asks whether to replace the file, so that it asks about the file written.
    QString defaultSuffix;
};

struct DialogAnswer {
    int result = mrOk;         // modal result (or ID* for message boxes)
    QString text;              // input text; colour: the chosen "#rrggbb"
    QStringList files;         // chosen files (empty = cancelled)
    int filterIndex = 1;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual DialogAnswer ask(const DialogRequest &req) = 0;
};

// The active service (Qt dialogs unless a test installed another).
DialogService &dialogs();
void setDialogService(std::shared_ptr<DialogService> service); // null restores the Qt service

// While one lives, the GUI thread waits for another thread: every box that thread asks for
// (waiting or new) is answered Cancel at once instead of waiting for the GUI thread to show it.
class TCancelThreadDialogs {
public:
    TCancelThreadDialogs();
    ~TCancelThreadDialogs();
    TCancelThreadDialogs(const TCancelThreadDialogs &) = delete;
    TCancelThreadDialogs &operator=(const TCancelThreadDialogs &) = delete;
};
// Boxes of other threads waiting for the GUI thread now.
int threadDialogsWaiting();

// While AWhile answers true (a program that is ending before its window is up), every box,
// prompt and file dialog of the calls below is answered at once without being shown, as one
// closed unanswered is: Cancel, or Quit where the box offers it. Null: every one is shown.
void setBoxesUnseenWhile(std::function<bool()> AWhile);

// A window that stays above every other (the start-up splash): while a box, prompt or file
// dialog of this service is up, it is hidden, and shown again after, so that nothing the
// user must answer opens behind it. Null: none. The window may be deleted meanwhile.
void setWindowAboveBoxes(QWidget *window);

// Each file dialog opens in the folder last used for its purpose (its caption, or without
// one the first label of its filter), remembered under this key of the current user's
// settings, one string value per purpose. An empty key remembers nothing.
void setDialogFolderKey(const QString &key);
QString dialogFolderKey();
// The purpose a file dialog's folder is remembered for (empty: none).
QString dialogFolderPurpose(const DialogRequest &req);
// The folder remembered for a purpose (empty when none, or when it is gone).
QString rememberedDialogFolder(const QString &purpose);
// The file AFileName, chosen in the last save dialog, could not be written: that dialog's
// purpose keeps the folder it had before, not the one of this file.
void forgetDialogFolder(const QString &AFileName);

// AFile with ASuffix ("html" or ".html") added where its name has no extension (no dot), as
// the save dialog adds it; AFile as it is otherwise, so a name typed with its extension
// ("week.htm", "chart.JPEG") is written as typed.
QString withDefaultSuffix(const QString &AFile, const QString &ASuffix);

// A filter of the program ("Label|*.a;*.b|...") as Qt's name filters. AHideDetails: every
// label carries its own parentheses, so the dialog shows the labels alone.
QStringList QtNameFilters(const QString &filter, bool &AHideDetails);

} // namespace hv

// The calls the program makes.
int MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
int MessageDlgCaption(const QString &caption, const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons);
void ShowMessage(const QString &msg);
int ApplicationMessageBox(const QString &text, const QString &caption, int flags); // returns ID*
bool InputQuery(const QString &caption, const QString &prompt, QString &value);
QString InputBox(const QString &caption, const QString &prompt, const QString &def);
// Returns false when cancelled.
bool PromptForOpenFile(QString &fileName, const QString &filter, const QString &initialDir = {},
                       const QString &caption = {}, int *filterIndex = nullptr);
// AFilterIndex: the filter shown first, and afterwards the one the user chose.
bool PromptForOpenFiles(QStringList &files, const QString &filter, const QString &initialDir = {},
                        const QString &caption = {}, int *filterIndex = nullptr);
// ADefaultSuffix: see DialogRequest::defaultSuffix; the name answered has it.
bool PromptForSaveFile(QString &fileName, const QString &filter, const QString &initialDir = {},
                       const QString &caption = {}, int *filterIndex = nullptr, const QString &defaultSuffix = {});
bool SelectDirectory(const QString &caption, QString &dir);
// The colour dialog preset to AColour; false when cancelled (AColour unchanged).
bool PromptForColour(QColor &AColour);
