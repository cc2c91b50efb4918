// The machine state: every static variable of the interpreter in one object,
// so that it can be inspected in tests and reset between runs in one process.
//
// The instruction loop keeps `stack_top` (and other hot registers) in locals
// and writes them back before every call out of the loop; everything outside
// the loop reads and writes them here.
#pragma once

#include <cstdint>

#include "runtime/descriptor.h"

// A region: [base, free) in use, [free, end) available.
struct Region {
  Addr base = 0;
  Addr free = 0;
  Addr end = 0;
  uint32_t size() const { return end - base; }
  uint32_t used() const { return free - base; }
  uint32_t available() const { return end - free; }
  bool contains(Addr a) const { return a >= base && a < end; }
};

inline constexpr int GC_TEMP_SLOTS = 5;

// Addresses of the loaded icode's areas.
struct IcodeAreas {
  Addr code = 0;          // code base: the first byte of the image
  Addr records = 0;       // record area; the code ends here
  Addr field_table = 0;
  Addr field_names = 0;
  Addr globals = 0;
  Addr global_names = 0;  // end of the globals
  Addr statics = 0;
  Addr file_table = 0;    // end of the statics
  Addr line_table = 0;
  Addr strings = 0;
  Addr end = 0;           // one past the image
};

// Sizes read from the environment at start-up (bytes unless noted).
struct Settings {
  int32_t coexp_size = 2000;  // words until start-up converts it
  int32_t str_size = 64000;
  int32_t heap_size = 64000;
  int32_t stat_size = 2200;
  int32_t stat_incr = 550;
  int32_t mstk_size = 5000;   // words until start-up converts it
  int32_t ql_size = 5000;
  bool unbuffered_errout = false;
};

struct MachineState {
  // Interpreter registers of the running co-expression.
  Addr ipc = 0;
  Addr stack_top = 0;
  Addr expr_frame = 0;
  Addr gen_frame = 0;
  Addr proc_frame = 0;
  Addr arg_base = 0;
  int32_t interp_depth = 0;
  uint16_t call_level = 0;
  Addr stack_limit = 0;  // end of the main interpreter stack, for the stack test

  // What the traceback reports about the latest operation.
  uint32_t last_opcode = 0;
  Addr trace_args = 0;
  int32_t trace_nargs = 0;

  // Co-expressions.
  Descriptor main_coexpr = {TAG_NULL, 0};
  Descriptor current_coexpr = {TAG_NULL, 0};
  Addr coexpr_list = 0;        // created co-expression blocks, newest first
  uint32_t coexpr_serial = 1;  // serial of the newest block
  int16_t switch_reason = 0;

  // Storage.
  Region static_region;
  Region string_region;
  Region block_region;
  Region qualifier_list;
  bool qualifier_overflow = false;
  uint32_t collections_total = 0;
  uint32_t collections_static = 0;
  uint32_t collections_string = 0;
  uint32_t collections_block = 0;

  // Collector roots held by routines across a reservation.
  Descriptor gc_temps[GC_TEMP_SLOTS] = {};
  int32_t gc_temp_count = 0;
  // The two strings remembered by `map`.
  Descriptor map_from_cache = {TAG_NULL, 0};
  Descriptor map_to_cache = {TAG_NULL, 0};

  // Error state.
  int16_t error_number = 0;
  Descriptor error_text = {0, 0};
  Descriptor error_offender = {TAG_NULL, 0};

  // The loaded program and its configuration.
  IcodeAreas icode;
  Settings settings;
  uint32_t global_count = 0;
  uint32_t static_count = 0;
  int64_t start_time = 0;  // seconds, for the clock keywords
};

extern MachineState vm;

// Records an error for the caller to raise: number > 0 keeps `offender`,
// number < 0 (or a null `offender`) records the null value.
void record_error(int number, const Descriptor* offender);

// Returns the machine state to its initial values (not the arena).
void reset_machine_state();
