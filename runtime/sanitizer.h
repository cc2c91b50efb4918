// NOLT_HAVE_ASAN is defined when the build runs under AddressSanitizer
// (either compiler's way of saying so), with its interface included.
#pragma once

#include <cstddef>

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

#ifdef NOLT_HAVE_ASAN
// Clears AddressSanitizer's marks on [base, base + size). Writing the shadow
// of a large range over would commit an eighth of its size in shadow memory;
// its whole pages are given back to the host instead, and read as zero
// (unmarked) from then on.
void clear_sanitizer_marks(void* base, std::size_t size);
#endif
