#pragma once
// Open and save dialogs that refuse a file the program could not read or write: the
// error box is shown and the dialog is offered again. Shown through the dialog service.
// The save dialog's box names the file and why (hv::SayCannotBeWritten).

#include <QString>
#include <QStringList>
#include <functional>

extern const QString CannotReadFileMessage;

class THVFileDialog {
public:
    virtual ~THVFileDialog() = default;

    QString Title;
    QString Filter;       // "Archive (*.hva)|*.hva" or Qt's form
    QString DefaultExt;   // added to a chosen name that has no extension
    QString FileName;
    QString InitialDir;
    int FilterIndex = 1;
    // The owner's own check before the file is tested; false keeps the dialog open.
    std::function<void(bool &ACanClose)> OnCanClose;

    // True when a file was chosen and accepted; false when cancelled.
    virtual bool Execute() = 0;

protected:
    QString WithDefaultExt(const QString &AFile) const;
    bool OwnerAccepts();
};

class THVSaveDialog : public THVFileDialog {
public:
    bool Execute() override;
    // The file can be written: an existing one opens for writing with no one else
    // holding it, or a missing one can be created (and is removed again). AReason: why
    // not, in the system's words where it gives them.
    static bool CanWrite(const QString &AFile, QString *AReason = nullptr);
};

class THVOpenDialog : public THVFileDialog {
public:
    bool AllowMultiSelect = false;
    QStringList Files;    // every chosen file (one without multi-select)
    bool Execute() override;
    // The file opens for reading with no one else holding it.
    static bool CanRead(const QString &AFile);
};
