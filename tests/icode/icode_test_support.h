// Helpers for the icode library's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/icode/disassembler.h"
#include "tools/icode/text_assembler.h"

inline std::string as_string(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Assembles `text`, failing the test with the assembler's messages if it does
// not assemble.
inline std::string assemble_ok(std::string_view text) {
  icode::AssembleResult r = icode::assemble_text(text);
  EXPECT_TRUE(r.ok()) << r.diagnostics.format("text") << "in:\n" << text;
  return as_string(r.bytes);
}

// Disassembles `file` and checks that the text assembles to the same bytes.
inline icode::Disassembly expect_round_trip(const std::string& file,
                                            icode::DisassemblyStyle most_readable = icode::DisassemblyStyle::Sugar) {
  icode::Disassembly d = icode::disassemble(file, most_readable);
  icode::AssembleResult again = icode::assemble_text(d.text);
  EXPECT_TRUE(again.ok()) << again.diagnostics.format("disassembly") << d.text;
  EXPECT_TRUE(as_string(again.bytes) == file) << "the disassembly does not give the same bytes:\n" << d.text;
  return d;
}

// Little-endian pieces for writing expected bytes by hand.
struct Bytes {
  std::string s;
  Bytes& w32(uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
    return *this;
  }
  Bytes& w16(uint16_t v) {
    s += static_cast<char>(v);
    s += static_cast<char>(v >> 8);
    return *this;
  }
  Bytes& text(std::string_view t) {
    s += t;
    return *this;
  }
  Bytes& zeros(size_t n) {
    s.append(n, '\0');
    return *this;
  }
};
