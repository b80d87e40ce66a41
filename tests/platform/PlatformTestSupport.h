#pragma once
// The platform tests' helpers: temporary folders, environment guards and
// whole-file reading and writing, shared with the other tests.
#include "support/EnvGuard.h"
#include "support/TempFolder.h"
