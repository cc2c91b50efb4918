// NOLT_HAVE_ASAN is defined when the build runs under AddressSanitizer
// (either compiler's way of saying so), with its interface included.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define NOLT_HAVE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NOLT_HAVE_ASAN 1
#endif
#endif

#ifdef NOLT_HAVE_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
