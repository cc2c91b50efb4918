/*
 * Brings a program image from a file into the arena and makes it ready to run. load_icode reads
 * the header first, because its sizes and the settings decide how the regions and the main
 * co-expression are allocated; the image is then read straight into its place. The version and the
 * order of the areas are checked before anything uses the offsets. Relocation then turns offsets
 * in the tables and procedure blocks into arena addresses, with vm.icode holding the area bounds
 * that it and the running loop share.
 */
#include "interp/loader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

#include "functions/builtin_table.h"
#include "interp/errors.h"
#include "interp/frames.h"
#include "interp/routines.h"
#include "interp/settings.h"
#include "operators/activators.h"
#include "runtime/heap.h"
#include "runtime/machine_state.h"
#include "runtime/program_end.h"
#include "runtime/regions.h"
#include "runtime/static_data.h"
#include "tools/icode/format.h"

namespace {
constexpr size_t NAME_LIMIT = 100;
constexpr uint32_t READ_PIECE = 32767;

bool has_icode_suffix(const char* name, size_t len) {
  // A name that is nothing but the suffix does not count as having one, and mixed case is not
  // recognised.
  return len > 4 && (std::strcmp(name + len - 4, ".nlx") == 0 || std::strcmp(name + len - 4, ".NLX") == 0);
}

// Opens the file as named, or with ".nlx" appended first when the name lacks
// the suffix.
int open_icode(const char* name) {
  size_t len = std::strlen(name);
  if (has_icode_suffix(name, len)) return open(name, O_RDONLY);
  // The 5 covers the suffix and the terminating zero, so a name without the suffix may have at
  // most 95 characters.
  if (len + 5 > NAME_LIMIT) startup_error("code file name too long");
  char with_suffix[NAME_LIMIT];
  std::snprintf(with_suffix, sizeof with_suffix, "%s.nlx", name);
  int fd = open(with_suffix, O_RDONLY);
  return fd >= 0 ? fd : open(name, O_RDONLY);
}

// Reads up to `want` bytes, in pieces of at most 32767, stopping early at the
// end of the file or an error; returns how many were read.
uint32_t read_pieces(int fd, uint8_t* into, uint32_t want) {
  uint32_t got = 0;
  while (got < want) {
    uint32_t piece = want - got < READ_PIECE ? want - got : READ_PIECE;
    ssize_t n = read(fd, into + got, piece);
    // A short read just goes round again. An error and the end of the file look alike here, so
    // callers must compare the count returned with the one they asked for.
    if (n <= 0) break;
    got += static_cast<uint32_t>(n);
  }
  return got;
}

int32_t words_to_bytes(int32_t words) {
  // The product is computed in 64 bits and capped just above the limit that load_icode tests:
  // 16383 words give 65532 bytes and pass, 16384 give 65536 and are refused.
  int64_t bytes = int64_t{words} * 4;
  return bytes > 65535 ? 65536 : static_cast<int32_t>(bytes);
}

// The header's areas must lie in order inside the image; anything else is not
// a file that the loader could relocate.
void check_areas(const icode::Header& h) {
  const int32_t offsets[] = {0,
                             h.records_offset,
                             h.field_table_offset,
                             h.field_names_offset,
                             h.globals_offset,
                             h.global_names_offset,
                             h.statics_offset,
                             h.file_table_offset,
                             h.line_table_offset,
                             h.strings_offset,
                             h.total_size};
  // Starting from 0, a rising sequence also rules out negative offsets. Equal neighbours are
  // allowed and mean an empty area.
  for (size_t i = 1; i < std::size(offsets); ++i)
    if (offsets[i] < offsets[i - 1]) startup_error("malformed icode file: areas out of order");
  // Globals and statics are arrays of 8-byte descriptors, which are walked and counted in whole
  // entries.
  if ((h.global_names_offset - h.globals_offset) % 8 || (h.file_table_offset - h.statics_offset) % 8)
    startup_error("malformed icode file: areas out of order");
}

// Each area ends where the next one begins, so relocate takes the next area's start as its loop
// limit.
void set_areas(Addr code, const icode::Header& h) {
  IcodeAreas& a = vm.icode;
  a.code = code;
  a.records = code + h.records_offset;
  a.field_table = code + h.field_table_offset;
  a.field_names = code + h.field_names_offset;
  a.globals = code + h.globals_offset;
  a.global_names = code + h.global_names_offset;
  a.statics = code + h.statics_offset;
  a.file_table = code + h.file_table_offset;
  a.line_table = code + h.line_table_offset;
  a.strings = code + h.strings_offset;
  a.end = code + h.total_size;
}

// The main co-expression: its block holds the main interpreter stack and ends
// at a guard page. It is its own first activator.
void create_main_coexpr() {
  int32_t size = vm.settings.mstk_size;
  // Room for the block header, the start-up frame, main and its argument list.
  constexpr int32_t MINIMUM = COEXPR_STACK_OFFSET + sizeof(ExprFrame) + 16;
  // A size too small for the minimum ends in the same error as a failed allocation.
  Addr block = size >= MINIMUM ? heap_alloc_guarded(static_cast<uint32_t>(size)) : 0;
  if (block == 0) run_error_fatal(-303, nullptr);
  auto* c = arena_at<CoexprBlock>(block);
  c->kind = TC_COEXPR;
  if (push_activator(block, block) != RC_OK) run_error_fatal(0, nullptr);
  c->serial = 1;
  c->result_count = 0;
  c->refresh = null_desc();
  // Main and current start out equal; stack_end compares the two to decide whether stack_limit
  // applies.
  vm.main_coexpr = vm.current_coexpr = block_desc(TAG_COEXPR, block);
  vm.stack_limit = block + (static_cast<uint32_t>(size) & ~3u);
}

void relocate_proc_block(Addr block, Addr code, Addr strings, const icode::Header& h) {
  uint32_t offset = block - code;
  // The first test keeps the subtraction in the second from wrapping. The block's fixed part must
  // fit before the records area.
  if (offset > static_cast<uint32_t>(h.records_offset) ||
      static_cast<uint32_t>(h.records_offset) - offset < sizeof(ProcBlock))
    startup_error("malformed icode file: procedure block outside the code");
  auto* p = arena_at<ProcBlock>(block);
  p->name.val += strings;
  // A record constructor has no code of its own: its entry becomes the number of the routine that
  // makes records, and its remaining names are left as they are.
  if (p->dynamic_count == DYNAMIC_RECORD) {
    p->entry = ROUTINE_MAKE_RECORD;
    return;
  }
  // A negative parameter count still has that many names: a count of -2 with 3 locals and 1 static
  // gives 6. The sum is 64 bits wide, so large counts from the file cannot overflow before the
  // test below.
  int64_t names = int64_t{p->param_count < 0 ? -int64_t{p->param_count} : p->param_count} + p->dynamic_count +
                  p->static_count;
  if (p->dynamic_count < 0 || p->static_count < 0 || names < 0 ||
      int64_t{offset} + int64_t{sizeof(ProcBlock)} + 8 * names > h.records_offset)
    startup_error("malformed icode file: bad procedure block");
  p->entry += code;
  for (int64_t i = 0; i < names; ++i) p->local_names[i].val += strings;
}

// Operands inside the instructions are not touched here; the loop resolves them when it first runs
// each instruction.
void relocate(const icode::Header& h) {
  Addr code = vm.icode.code, strings = vm.icode.strings;
  // A block named by two globals is relocated once. The set outlives the
  // call: a malformed block ends the program in the middle of the loop, and
  // a harness that intercepts that end and loads again must not lose it.
  static std::set<Addr> relocated;
  // The set is static, so a previous load's addresses must be dropped, or blocks at the same
  // addresses would be skipped.
  relocated.clear();
  for (Addr g = vm.icode.globals; g < vm.icode.global_names; g += 8) {
    Descriptor d = load_desc(g);
    if (d.tag != TAG_PROC) continue;
    int32_t v = static_cast<int32_t>(d.val);
    // A negative value names a built-in by its index: -5 becomes builtin_table[5]. An index beyond
    // the table leaves the global null.
    if (v < 0) {
      int64_t k = -int64_t{v};
      store_desc(g, k <= builtin_count ? block_desc(TAG_PROC, builtin_table[k]) : null_desc());
      continue;
    }
    Addr block = code + d.val;
    store_desc(g, block_desc(TAG_PROC, block));
    // Relocation adds the base to the fields in place, so a second pass over a block would shift
    // them twice.
    if (relocated.insert(block).second) relocate_proc_block(block, code, strings, h);
  }
  // These are string descriptors; the address is the second word, hence the 4.
  for (Addr f = vm.icode.field_names; f < vm.icode.globals; f += 8) store32(f + 4, load32(f + 4) + strings);
  for (Addr n = vm.icode.global_names; n < vm.icode.statics; n += 8) store32(n + 4, load32(n + 4) + strings);
  vm.global_count = (vm.icode.global_names - vm.icode.globals) / 8;
  vm.static_count = (vm.icode.file_table - vm.icode.statics) / 8;
}

void check_version(const icode::Header& h) {
  char version[icode::VERSION_SIZE + 1];
  // The header's version field need not end in a zero, so it is copied into a buffer with room for
  // one before the comparison.
  std::memcpy(version, h.version, icode::VERSION_SIZE);
  version[icode::VERSION_SIZE] = 0;
  if (std::strcmp(version, icode::VERSION) == 0) return;
  std::fprintf(stderr, "icode version mismatch\n\ticode version: %s\n\texpected version: %s\n", version,
               icode::VERSION);
  std::fflush(stderr);
  end_fatal();
}

void buffer_errout() {
  // The buffer is static because stderr goes on using it after this function returns.
  static char errout_buffer[512];
  if (vm.settings.unbuffered_errout)
    std::setvbuf(stderr, nullptr, _IONBF, 0);
  else
    std::setvbuf(stderr, errout_buffer, _IOFBF, sizeof errout_buffer);
}
}  // namespace

void load_icode(const char* name) {
  if (name == nullptr) startup_error("no interpreter file supplied");
  int fd = open_icode(name);
  if (fd < 0) startup_error("can't open interpreter file");

  icode::Header h;
  if (read_pieces(fd, reinterpret_cast<uint8_t*>(&h), icode::HEADER_SIZE) != icode::HEADER_SIZE)
    startup_error("can't read interpreter file header");
  int32_t trace = h.initial_trace;
  read_env_settings(trace);
  arena_at<KeywordVarBlock>(sdata.kw_trace)->value = int_desc(trace);

  Settings& s = vm.settings;
  // The settings count words; from here on they are bytes, which create_main_coexpr and stack_end
  // rely on.
  s.coexp_size = words_to_bytes(s.coexp_size);
  s.mstk_size = words_to_bytes(s.mstk_size);
  if (s.mstk_size > 65535) run_error_fatal(-316, nullptr);
  if (s.coexp_size > 65535) run_error_fatal(-318, nullptr);

  // A negative size becomes 4 GiB less one byte, the largest request that init_regions can be
  // given.
  uint32_t total = h.total_size < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(h.total_size);
  Addr code = init_regions(total);
  create_main_coexpr();

  uint32_t got = read_pieces(fd, arena_range(code, total), total);
  close(fd);
  if (got != total) {
    std::fprintf(stderr, "Tried to read %ld bytes of code, got %ld\n", static_cast<long>(total),
                 static_cast<long>(got));
    startup_error("can't read interpreter code");
  }
  check_version(h);
  // This must come before set_areas and relocate, which use the offsets without testing their
  // order again.
  check_areas(h);
  set_areas(code, h);
  relocate(h);
  // Buffering starts only once loading has succeeded, so the messages above are not held back in
  // the buffer.
  buffer_errout();
  vm.start_time = static_cast<int64_t>(std::time(nullptr));
}
