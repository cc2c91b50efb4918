#include "functions/image.h"

#include <algorithm>
#include <cstdint>

#include "interp/calling.h"
#include "interp/errors.h"
#include "runtime/image.h"
#include "runtime/regions.h"

// The image is measured first, so that exactly the space it needs is reserved
// in one call; it is then written straight into the string region.
int fn_image(Addr args) {
  ImageSink measure = ImageSink::counter();
  full_image(measure, load_desc(arg_slot(args, 1)));
  const auto length = static_cast<uint32_t>(std::min<uint64_t>(measure.count(), UINT32_MAX));
  if (reserve_string_space(length) == RC_ERROR) {
    run_error(0, nullptr);
    return SIG_FAIL;
  }
  // The reservation may have moved the argument's characters: read it again.
  const Addr chars = new_string_space(length);
  ImageSink out = ImageSink::to_memory(arena_range(chars, length));
  full_image(out, load_desc(arg_slot(args, 1)));
  store_desc(arg_slot(args, 0), str_desc(length, chars));
  return SIG_RESULT;
}
