/*
 * Builds an icode file in two phases. While content is being added, put and put_rel only reserve
 * zero bytes at the end of an area and queue a fixup, because labels may still be unbound and area
 * positions unknown. finish then turns the area sizes into base offsets, evaluates the queued
 * fixups over their placeholders, and joins header and areas. Labels are indices into labels_, so
 * one can be used before it is bound.
 */
#include "tools/icode/image_builder.h"

#include <algorithm>
#include <cstring>

#include "tools/icode/byte_order.h"

namespace icode {

ImageBuilder::ImageBuilder() : version_(ICODE_VERSION) {}

LabelId ImageBuilder::new_label(std::string name) {
  labels_.push_back({std::move(name), std::nullopt, 0, 0});
  return static_cast<LabelId>(labels_.size() - 1);
}

bool ImageBuilder::bind(LabelId label, Area area) {
  Label& l = labels_[label];
  if (l.area) return false;
  l.area = area;
  // The offset is relative to the area, so it stays valid however much the earlier areas grow.
  l.offset = size(area);
  return true;
}

void ImageBuilder::note_use(LabelId label, int line) {
  Label& l = labels_[label];
  if (!l.used) l.first_use_line = line;
  l.used = true;
}

void ImageBuilder::put_bytes(Area area, const void* data, size_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes_[index(area)].insert(bytes_[index(area)].end(), p, p + count);
}

void ImageBuilder::put_zeros(Area area, size_t count) { bytes_[index(area)].resize(size(area) + count, 0); }

void ImageBuilder::put(Area area, int width, const Expr& value, int line) {
  for (const Expr::Term& t : value.labels) note_use(t.label, line);
  // Constants take the same route as labels, so the range check in finish covers them too. The
  // offset must be taken before put_zeros grows the area.
  fixups_.push_back({area, size(area), width, false, value, line});
  put_zeros(area, width);
}

void ImageBuilder::put_rel(Area area, const Expr& target, int line) {
  for (const Expr::Term& t : target.labels) note_use(t.label, line);
  fixups_.push_back({area, size(area), 4, !target.labels.empty(), target, line});
  put_zeros(area, 4);
}

void ImageBuilder::align(Area area, uint32_t alignment) {
  // Size 10 with alignment 4 gets 2 bytes; a size already aligned gets none, and alignments 0 and
  // 1 do nothing.
  if (alignment > 1 && size(area) % alignment) put_zeros(area, alignment - size(area) % alignment);
}

// With `image_offsets` false, a label counts from the start of its own area; with it true, the
// area's base is added. Bases are set by finish, so this must not run earlier. An empty result
// means that the field cannot be filled in.
std::optional<int64_t> ImageBuilder::evaluate(const Expr& e, bool image_offsets, const SymbolResolver& resolve,
                                              int line, Diagnostics& diag) const {
  int64_t v = e.constant;
  for (const Expr::Term& t : e.labels) {
    const Label& l = labels_[t.label];
    if (!l.area) return std::nullopt;  // reported once, by finish
    int64_t offset = l.offset + (image_offsets ? base_[index(*l.area)] : 0);
    v += t.sign * offset;
  }
  if (e.symbol != Expr::Symbol::None) {
    std::optional<int64_t> s = resolve ? resolve(e.symbol, e.name) : std::nullopt;
    if (!s) {
      diag.error(line, std::string(e.symbol == Expr::Symbol::Field ? "unknown field '" : "unknown global '") +
                           e.name + "'");
      return std::nullopt;
    }
    v += *s;
  }
  return v;
}

namespace {
// Accepts the signed and unsigned ranges together: width 2 allows -32768 to 65535. The 64-bit
// arithmetic keeps the shift by 32 valid for width 4.
bool fits(int64_t v, int width) {
  int64_t low = -(int64_t{1} << (8 * width - 1));
  int64_t high = (int64_t{1} << (8 * width)) - 1;
  return v >= low && v <= high;
}
}  // namespace

std::vector<uint8_t> ImageBuilder::finish(const SymbolResolver& resolve, Diagnostics& diag) {
  uint32_t offset = 0;
  for (int i = 0; i < AREA_COUNT; ++i) {
    base_[i] = offset;
    offset += static_cast<uint32_t>(bytes_[i].size());
  }
  const uint32_t total = offset;
  for (const Label& l : labels_)
    if (l.used && !l.area) diag.error(l.first_use_line, "undefined label '" + l.name + "'");

  for (const Fixup& f : fixups_) {
    std::optional<int64_t> v = evaluate(f.value, f.relative, resolve, f.line, diag);
    if (!v) continue;
    int64_t value = *v;
    // The distance counts from the end of the 4-byte operand: an operand at code offset 10 aiming
    // at code offset 30 stores 30 - 14 = 16.
    if (f.relative) value -= int64_t{base_[index(f.area)]} + f.offset + 4;
    if (!fits(value, f.width)) {
      diag.error(f.line, "value " + std::to_string(value) + " does not fit in " + std::to_string(8 * f.width) +
                             " bits");
      // The placeholder stays zero and the loop goes on, so one run reports the errors of later
      // fields as well.
      continue;
    }
    store_le(&bytes_[index(f.area)][f.offset], f.width, static_cast<uint32_t>(value));
  }

  std::vector<uint8_t> file(HEADER_SIZE, 0);
  int32_t words[HEADER_WORD_COUNT];
  words[0] = static_cast<int32_t>(total);
  words[1] = 0;
  // Code always starts at 0 and has no header word, so area i is described by word i + 1, from
  // records in word 2 onwards.
  for (int i = 1; i < AREA_COUNT; ++i) words[i + 1] = static_cast<int32_t>(base_[i]);
  for (int i = 0; i < HEADER_WORD_COUNT; ++i) {
    // An override changes just the stored number; the areas stay where they were laid out.
    if (header_override_[i]) words[i] = *header_override_[i];
    store_le(&file[4 * i], 4, static_cast<uint32_t>(words[i]));
  }
  std::memcpy(&file[4 * HEADER_WORD_COUNT], version_.data(), std::min<size_t>(version_.size(), VERSION_SIZE));
  for (const auto& area : bytes_) file.insert(file.end(), area.begin(), area.end());
  // Done last, so that the size counts header and image together; the total in word 0 is not
  // adjusted.
  if (file_size_) file.resize(*file_size_, 0);
  return file;
}

}  // namespace icode
