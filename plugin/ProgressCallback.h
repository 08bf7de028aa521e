// The host's progress callback; its user data is as wide as a pointer. The plug-in accepts it and
// never calls it.
#pragma once

#include "platform/Platform.h"

typedef int(WINAPI* ProgressCallback)(int done, int total, LONG_PTR userData);
