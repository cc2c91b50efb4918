// Int86(L): a software interrupt with the nine registers of L (interrupt
// number, AX, BX, CX, DX, SI, DI, ES, DS), giving a new list of the registers
// afterwards, AX twice. The result's space is reserved before the interrupt
// is issued, so that no error can follow an interrupt.
#include <cstddef>
#include <cstdint>

#include "functions/builtins.h"
#include "functions/dos/dos_arguments.h"
#include "functions/dos/dos_services.h"
#include "functions/function_support.h"
#include "runtime/regions.h"

namespace {
constexpr uint32_t REGISTER_COUNT = 9;
constexpr uint32_t RESULT_BYTES = 140;
static_assert(RESULT_BYTES >= sizeof(ListBlock) + sizeof(ListElemBlock) + 8 * REGISTER_COUNT);

int register_list(Addr args, const RegisterSet& r) {
  const uint16_t words[REGISTER_COUNT] = {r.ax, r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.es, r.ds};
  const Addr list = new_list(REGISTER_COUNT);
  const Addr elems = new_list_elem(REGISTER_COUNT, 0, REGISTER_COUNT);
  const Descriptor elem_desc = block_desc(TAG_LIST_ELEM, elems);
  arena_at<ListBlock>(list)->head = elem_desc;
  arena_at<ListBlock>(list)->tail = elem_desc;
  for (uint32_t k = 0; k < REGISTER_COUNT; ++k)
    store_desc(elems + offsetof(ListElemBlock, slots) + 8 * k, int_desc(words[k]));
  return result(args, block_desc(TAG_LIST, list));
}
}  // namespace

int fn_Int86(Addr args) {
  const Descriptor l = slot(args, 1);
  if (l.tag != TAG_LIST) return raise_on_slot(108, args, 1);
  if (arena_at<ListBlock>(l.val)->size != REGISTER_COUNT) return raise_on_slot(205, args, 1);
  uint16_t w[REGISTER_COUNT];
  if (!list_words(l.val, REGISTER_COUNT, w)) return SIG_FAIL;
  if (reserve_block_space(RESULT_BYTES) != RC_OK) return raise_recorded();
  RegisterSet regs{w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8]};
  // The interrupt instruction takes a byte.
  issue_interrupt(static_cast<uint8_t>(w[0]), &regs);
  return register_list(args, regs);
}
