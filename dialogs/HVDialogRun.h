#pragma once
// The entry procedures' one way of showing a dialog made for a single use.

#include "platform/ui/MessageService.h"

#include <QPointer>
#include <functional>

// Shows AForm modally and frees it afterwards, also when something fails (unless it freed
// itself already). AOnOK runs after a close with OK, while the dialog still exists.
// True when the dialog was closed with OK.
template <class T> bool RunDialogOnce(T *AForm, const std::function<void(T &)> &AOnOK = {}) {
    QPointer<T> form(AForm);
    struct TRelease {
        QPointer<T> &form;
        ~TRelease() {
            if (form) {
                form->hide();
                delete form.data();
            }
        }
    } release{form};
    if (form->ShowModal() != mrOk || !form)
        return false;
    if (AOnOK)
        AOnOK(*form);
    return true;
}
