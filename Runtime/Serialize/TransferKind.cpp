/*
 * Checks at compile time that these five transfer kinds satisfy the TransferKind concept, so one
 * that lacks a required call stops the build.
 */
#include "Runtime/Serialize/TransferKind.h"

#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

static_assert(TransferKind<StreamWriteTransfer>);
static_assert(TransferKind<StreamReadTransfer>);
static_assert(TransferKind<StreamReadSwappedTransfer>);
static_assert(TransferKind<TypeTreeTransfer>);
static_assert(TransferKind<SafeReadTransfer>);
