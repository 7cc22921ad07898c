// How a system error number reads as a file status.
#pragma once

#include "Runtime/Files/FileSystemTypes.h"

FileStatus FileStatusFromSystemError(int error);
