// The bodies of DECLARE_OBJECT_SERIALIZE: every transfer entry point opens
// the root "Base" typed by the class name and runs the class's Transfer.
// Included only by the .cpp that defines a class's transfer.
#pragma once

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/CommonStringTable.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#define KOVEX_OBJECT_REDIRECT(Class, Kind)                                                                             \
    void Class::VirtualRedirectTransfer(Kind& transfer)                                                                \
    {                                                                                                                  \
        transfer.TransferWithTypeString(*this, KOVEX_COMMON_STRING("Base"), Class::GetClassStringStatic());            \
    }

#define IMPLEMENT_OBJECT_SERIALIZE(Class)                                                                              \
    KOVEX_OBJECT_REDIRECT(Class, StreamWriteTransfer)                                                                  \
    KOVEX_OBJECT_REDIRECT(Class, StreamReadTransfer)                                                                   \
    KOVEX_OBJECT_REDIRECT(Class, PPtrRemapTransfer)                                                                    \
    KOVEX_OBJECT_REDIRECT(Class, TypeTreeTransfer)                                                                     \
    KOVEX_OBJECT_REDIRECT(Class, StreamReadSwappedTransfer)                                                            \
    KOVEX_OBJECT_REDIRECT(Class, SafeReadTransfer)

// For a class that defines its own Transfer in a .cpp: derived classes in
// other files call it, so every kind is instantiated there; an optimised
// build would otherwise inline it away and leave no symbol to link.
#define INSTANTIATE_OBJECT_TRANSFER(Class)                                                                             \
    template void Class::Transfer<StreamWriteTransfer>(StreamWriteTransfer&);                                          \
    template void Class::Transfer<StreamReadTransfer>(StreamReadTransfer&);                                            \
    template void Class::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);                                              \
    template void Class::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);                                                \
    template void Class::Transfer<StreamReadSwappedTransfer>(StreamReadSwappedTransfer&);                              \
    template void Class::Transfer<SafeReadTransfer>(SafeReadTransfer&);
