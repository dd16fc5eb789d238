#pragma once
// All operating-system services in one include.
#include "system/ClassRegistry.h"
#include "system/Guids.h"
#include "system/IniFiles.h"
#include "system/Machine.h"
#include "system/Paths.h"
#include "system/Registry.h"
#include "system/SystemExceptions.h"
