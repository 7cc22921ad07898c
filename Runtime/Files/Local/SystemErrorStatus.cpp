/*
 * Folds errno values into the few statuses callers tell apart; a value without its own case
 * becomes a plain failure.
 */
#include "Runtime/Files/Local/SystemErrorStatus.h"

#include <cerrno>

FileStatus FileStatusFromSystemError(int error)
{
    switch (error)
    {
    case 0:
        return kFileStatusOk;
    case EPERM:
    case EACCES:
        return kFileStatusAccessDenied;
    case ENOENT:
        return kFileStatusNotFound;
    case EXDEV:
        return kFileStatusCrossDevice;
    default:
        return kFileStatusFailed;
    }
}
