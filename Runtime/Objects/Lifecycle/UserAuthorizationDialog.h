// The dialog that asks the user to authorise a request. While a request is
// pending the immediate-mode GUI hands every event to the dialog's behaviour
// alone; once none is pending the dialog's GameObject goes. Nothing in this
// player raises a request, so the dialog is never made here.
#pragma once

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"

struct UserAuthorizationDialogRecord
{
    bool requestPending = false;
    PPtr<Kovex::GameObject> dialog;
};

// The process-wide record.
UserAuthorizationDialogRecord& GetUserAuthorizationDialogRecord();

// With a request pending: the dialog's GameObject (unnamed, a Transform and
// the "UserAuthorizationDialog" script, hide flags 1), made when missing,
// and its first script behaviour. Without one: the dialog's GameObject, if
// any, is destroyed at once, and the answer is null.
Kovex::Component* GetUserAuthorizationDialogComponent(UserAuthorizationDialogRecord& record);
