#include "fuzz/interp/icode_image.h"

#include <cstring>

#include "tools/icode/format.h"

void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

Label CodeArea::new_label() {
  labels_.push_back(UNPLACED);
  return Label{static_cast<uint32_t>(labels_.size() - 1)};
}

void CodeArea::place(Label l) { labels_[l.id] = here(); }

void CodeArea::rel(Label l) {
  fixups_.push_back({here(), l, true});
  word(0);
}

void CodeArea::offset_of(Label l) {
  fixups_.push_back({here(), l, false});
  word(0);
}

void CodeArea::finish() {
  for (const Fixup& f : fixups_) {
    uint32_t target = labels_[f.target.id];
    if (target == UNPLACED) target = here();
    set32(bytes_, f.at, f.relative ? target - (f.at + 4) : target);
  }
  fixups_.clear();
}

uint32_t StringPool::add(std::string_view text, bool nul) {
  uint32_t at = size();
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  if (nul) bytes_.push_back(0);
  return at;
}

Bytes icode_file(const CodeArea& code, const DataAreas& data, const StringPool& strings, int32_t initial_trace) {
  Bytes image = code.bytes();
  std::vector<uint32_t> offsets;
  for (const Bytes* area : {&data.records, &data.field_table, &data.field_names, &data.globals, &data.global_names,
                            &data.statics, &data.file_table, &data.line_table}) {
    offsets.push_back(static_cast<uint32_t>(image.size()));
    image.insert(image.end(), area->begin(), area->end());
  }
  offsets.push_back(static_cast<uint32_t>(image.size()));
  image.insert(image.end(), strings.bytes().begin(), strings.bytes().end());

  Bytes file;
  put32(file, static_cast<uint32_t>(image.size()));
  put32(file, static_cast<uint32_t>(initial_trace));
  for (uint32_t off : offsets) put32(file, off);
  char version[icode::VERSION_SIZE] = {};
  std::strcpy(version, icode::ICODE_VERSION);
  file.insert(file.end(), version, version + sizeof version);
  file.insert(file.end(), image.begin(), image.end());
  return file;
}
