// The bodies of DECLARE_OBJECT_SERIALIZE: every transfer entry point opens
// the root "Base" typed by the class name and runs the class's Transfer.
// Included only by the .cpp that defines a class's transfer.
#pragma once

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Standins/PPtrRemapTransferStandin.h"
#include "Runtime/Serialize/CommonStringTable.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#define KOVEX_OBJECT_REDIRECT(Class, Kind)                                                              \
    void Class::VirtualRedirectTransfer(Kind& transfer)                                                 \
    {                                                                                                   \
        transfer.TransferWithTypeString(*this, KOVEX_COMMON_STRING("Base"), Class::GetClassStringStatic()); \
    }

#define IMPLEMENT_OBJECT_SERIALIZE(Class)                \
    KOVEX_OBJECT_REDIRECT(Class, StreamWriteTransfer)       \
    KOVEX_OBJECT_REDIRECT(Class, StreamReadTransfer)        \
    KOVEX_OBJECT_REDIRECT(Class, PPtrRemapTransfer)         \
    KOVEX_OBJECT_REDIRECT(Class, TypeTreeTransfer)          \
    KOVEX_OBJECT_REDIRECT(Class, StreamReadSwappedTransfer) \
    KOVEX_OBJECT_REDIRECT(Class, SafeReadTransfer)
