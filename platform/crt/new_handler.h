// The C runtime's allocation-failure handler. The global operator new of the
// layer calls the installed handler with the size of the request that failed;
// the handler throws (or answers 0, after which std::bad_alloc is thrown).
#pragma once

#include <cstddef>

typedef int (*_PNH)(size_t);

// Installs handler and answers the previous one; NULL removes it.
_PNH _set_new_handler(_PNH handler);
_PNH _query_new_handler();
