#include "Runtime/Objects/Lifecycle/UserAuthorizationDialog.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"

UserAuthorizationDialogRecord& GetUserAuthorizationDialogRecord()
{
    static UserAuthorizationDialogRecord record;
    return record;
}

Kovex::Component* GetUserAuthorizationDialogComponent(UserAuthorizationDialogRecord& record)
{
    Kovex::GameObject* dialog = record.dialog;
    if (!record.requestPending)
    {
        if (dialog != nullptr)
            DestroyObjectImmediateChecked(dialog, false);
        // Forgotten too, so later events do not look the gone dialog up.
        record.dialog = PPtr<Kovex::GameObject>();
        return nullptr;
    }
    if (dialog == nullptr)
    {
        dialog = CreateGameObject("", {"Transform", "UserAuthorizationDialog"});
        if (dialog == nullptr)
            return nullptr;
        record.dialog = dialog;
        dialog->SetHideFlags(1);
    }
    return dialog->QueryComponentExactClassID(kClassMonoBehaviour);
}
