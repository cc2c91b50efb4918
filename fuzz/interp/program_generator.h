// Turns fuzz input into an icode program that the loader accepts: a header
// that describes the areas exactly, procedure and record-constructor blocks
// that fit the code area, globals naming them and built-in functions, and
// code made of structured pieces (bounded expressions, loops driving
// generators, scans, co-expressions, limitation, alternation, calls, every
// operator) mixed with raw instructions whose opcodes and operands are
// arbitrary. The input also picks region sizes and the initial &trace.
//
// The first byte chooses between two kinds of program. A hostile program
// has raw instructions and operands out of range, and so may read any arena
// address. A well-formed one has only the structured pieces with operands
// in range, as a translator would write them; it never reads storage that
// the interpreter has not handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct GeneratedProgram {
  std::vector<uint8_t> icode;                              // the icode file
  bool hostile = true;
  std::vector<std::pair<std::string, std::string>> env;  // settings for the run
};

GeneratedProgram generate_program(const uint8_t* data, size_t size);
