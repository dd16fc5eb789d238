#pragma once
// All operating-system services in one include.
#include "ClassRegistry.h"
#include "Guids.h"
#include "IniFiles.h"
#include "Machine.h"
#include "Paths.h"
#include "Registry.h"
#include "SystemExceptions.h"
