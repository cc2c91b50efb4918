/*
 * Unmarks an arena range under AddressSanitizer, dropping the whole shadow pages and writing only
 * the shadow at the two ends.
 */
#include "runtime/sanitizer.h"

#ifdef NOLT_HAVE_ASAN
#include <sys/mman.h>

#include <cstdint>

void clear_sanitizer_marks(void* base, std::size_t size) {
  constexpr uintptr_t PAGE = 4096;
  size_t scale = 0, offset = 0;
  __asan_get_shadow_mapping(&scale, &offset);
  const uintptr_t from = reinterpret_cast<uintptr_t>(base), to = from + size;
  // The start rounds up and the end down, so no dropped page holds shadow of memory outside the
  // range. At a scale of 3, one page covers 32768 bytes.
  const uintptr_t pages_from = (((from >> scale) + offset + PAGE - 1) & ~(PAGE - 1));
  const uintptr_t pages_to = (((to >> scale) + offset) & ~(PAGE - 1));
  if (pages_to <= pages_from) {
    ASAN_UNPOISON_MEMORY_REGION(base, size);
    return;
  }
  const uintptr_t inner_from = (pages_from - offset) << scale, inner_to = (pages_to - offset) << scale;
  ASAN_UNPOISON_MEMORY_REGION(base, inner_from - from);
  ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(inner_to), to - inner_to);
  madvise(reinterpret_cast<void*>(pages_from), pages_to - pages_from, MADV_DONTNEED);
}
#endif
