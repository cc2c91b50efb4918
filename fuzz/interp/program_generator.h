// Turns fuzz input into an icode program that the loader accepts: a header
// that describes the areas exactly, procedure and record-constructor blocks
// that fit the code area, globals naming them and built-in functions, and
// code made of structured pieces (bounded expressions, loops driving
// generators, scans, co-expressions, limitation, alternation, calls, every
// operator) mixed with raw instructions whose opcodes and operands are
// arbitrary. The input also picks region sizes and the initial &trace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct GeneratedProgram {
  std::vector<uint8_t> icode;                              // the icode file
  std::vector<std::pair<std::string, std::string>> env;  // settings for the run
};

GeneratedProgram generate_program(const uint8_t* data, size_t size);
