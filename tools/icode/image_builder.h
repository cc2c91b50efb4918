// The low layer of image construction: one growing byte buffer per area,
// labels bound to positions in them, and fields whose values depend on labels
// (or on names) filled in once the areas are laid out. Also the header, whose
// fields are computed from the area sizes unless overridden.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/icode/areas.h"
#include "tools/icode/diagnostics.h"
#include "tools/icode/expr.h"
#include "tools/icode/format.h"

namespace icode {

class ImageBuilder {
 public:
  ImageBuilder();

  // A new unbound label; `name` is used in messages.
  LabelId new_label(std::string name);
  // Binds `label` at the current end of `area`; false if it is bound already.
  bool bind(LabelId label, Area area);
  bool bound(LabelId label) const { return labels_[label].area.has_value(); }
  // The offset of a bound label within its area.
  uint32_t offset_of(LabelId label) const { return labels_[label].offset; }
  const std::string& label_name(LabelId label) const { return labels_[label].name; }
  // The line of the first use, for "undefined label" messages.
  void note_use(LabelId label, int line);

  uint32_t size(Area area) const { return static_cast<uint32_t>(bytes_[index(area)].size()); }
  // Bytes in all areas together.
  uint64_t image_size() const {
    uint64_t n = 0;
    for (const auto& a : bytes_) n += a.size();
    return n;
  }

  void put_bytes(Area area, const void* data, size_t count);
  void put_zeros(Area area, size_t count);
  // A little-endian field of `width` bytes (1, 2 or 4) holding `value`; the
  // value must fit (as a signed or an unsigned number).
  void put(Area area, int width, const Expr& value, int line);
  void put_desc(Area area, const DescExpr& d, int line) {
    put(area, 4, d.tag, line);
    put(area, 4, d.val, line);
  }
  // A 32-bit relative operand: the image offset of `target` minus the image
  // offset just after the operand. A target without labels is written as it is.
  void put_rel(Area area, const Expr& target, int line);
  // Pads `area` with zero bytes to a multiple of `alignment`.
  void align(Area area, uint32_t alignment);

  void override_header(int word, int32_t value) { header_override_[word] = value; }
  // The 64 version bytes: `text` then zeros (at most 64 bytes).
  void set_version(const std::string& text) { version_ = text; }
  // Cuts the file (header included) to `size` bytes, or pads it with zeros.
  void set_file_size(uint32_t size) { file_size_ = size; }

  using SymbolResolver = std::function<std::optional<int64_t>(Expr::Symbol, const std::string&)>;
  // Lays out the areas, fills in every field and returns the file. Errors
  // (undefined labels, unknown names, values that do not fit) go to `diag`.
  std::vector<uint8_t> finish(const SymbolResolver& resolve, Diagnostics& diag);

 private:
  struct Label {
    std::string name;
    std::optional<Area> area;
    uint32_t offset = 0;
    bool used = false;
    int first_use_line = 0;
  };
  struct Fixup {
    Area area;
    uint32_t offset;
    int width;
    bool relative;
    Expr value;
    int line;
  };
  static int index(Area a) { return static_cast<int>(a); }
  std::optional<int64_t> evaluate(const Expr& e, bool image_offsets, const SymbolResolver& resolve,
                                  int line, Diagnostics& diag) const;

  std::array<std::vector<uint8_t>, AREA_COUNT> bytes_;
  std::array<uint32_t, AREA_COUNT> base_{};
  std::vector<Label> labels_;
  std::vector<Fixup> fixups_;
  std::array<std::optional<int32_t>, HEADER_WORD_COUNT> header_override_;
  std::string version_;
  std::optional<uint32_t> file_size_;
};

}  // namespace icode
