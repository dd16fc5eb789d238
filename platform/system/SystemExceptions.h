#pragma once
// Exceptions of the operating-system services.
#include "core/Exceptions.h"

VESTREL_EXCEPTION(ERegistryException, Exception)
VESTREL_EXCEPTION(EOleSysError, Exception)  // class registry look-ups
VESTREL_EXCEPTION(EOSError, Exception)      // a failed system call, with its reason
