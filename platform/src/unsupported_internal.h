// How the layer meets a call it does not support: the backend decides.
#pragma once

#include <cstdio>

#include "backend.h"

// [departure unsupported-calls] A call the layer does not support: a test on the headless backend stops at its first
// use, and the program on the desktop says so once, after which the caller returns the call's Windows failure value.
inline void Unsupported(const char* what) { BackendUnsupported(what); }
// The same, naming the value the layer does not know, as in "GetSystemMetrics index 75".
inline void Unsupported(const char* call, long long value) {
    char what[128];
    std::snprintf(what, sizeof what, "%s %lld", call, value);
    BackendUnsupported(what);
}
