// The size operator *x.
#include <bit>

#include "operators/operators.h"
#include "operators/routine_args.h"
#include "runtime/blocks.h"
#include "runtime/convert.h"
#include "runtime/scratch.h"

using namespace ops;

namespace {
// A cset's member count, counted once and remembered in the block.
int32_t cset_size(Addr cset) {
  auto* c = arena_at<CsetBlock>(cset);
  // Testing for a negative count rather than zero lets an empty cset keep its counted 0, so its 32
  // bytes are not scanned again.
  if (c->count < 0) {
    int32_t n = 0;
    for (uint8_t byte : c->bits) n += std::popcount(byte);
    c->count = n;
  }
  return c->count;
}
}  // namespace

// Strings and structures already hold their length or count, so only a first-time cset or a
// converted value takes more work; slot 0 is written only on success.
int op_size_of(Addr args) {
  const Descriptor x = slot(args, 1);
  int64_t size = 0;
  if (is_string(x)) {
    size = str_len(x);
  } else {
    switch (x.tag) {
      case TAG_CSET: size = cset_size(x.val); break;
      case TAG_LIST: size = arena_at<ListBlock>(x.val)->size; break;
      case TAG_TABLE: size = arena_at<TableBlock>(x.val)->size; break;
      case TAG_SET: size = arena_at<SetBlock>(x.val)->size; break;
      case TAG_RECORD: size = record_field_count(x.val); break;
      case TAG_COEXPR: size = arena_at<CoexprBlock>(x.val)->result_count; break;
      // Other values are measured by their string image, so the integer -75 gives 3. Only the
      // length is used after the buffer goes, so no string space is reserved here.
      default: {
        ConvBuffer buffer;
        Descriptor text = x;
        if (to_string(&text, buffer.addr()) == CV_FAILED) return error_with_slot(112, args, 1);
        size = str_len(text);
      }
    }
  }
  set_slot(args, 0, int_desc(static_cast<int32_t>(size)));
  return SIG_RESULT;
}
