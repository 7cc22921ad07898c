#pragma once

// The internal calls of a script's asynchronous-operation handle and of its
// asset-bundle load request.
void RegisterAsyncOperationInternalCalls();
