#pragma once
// The event editor and its entry procedures.

#include "dialogs/HVRowDialog.h"

class TfrmEvent : public TfrmHVItemDialog {
    Q_OBJECT
public:
    explicit TfrmEvent(hv::DataSet *ATable);
    QLineEdit *edtEvent = nullptr;  // the name, focused when shown
};

// Entry procedures on the data module's events table. AddEvent returns the event's name
// when the editor was closed with OK and a name; an unnamed event is not stored.
QString AddEvent();
void EditEvent();
void DeleteEvent();
