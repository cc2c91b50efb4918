// interp_fuzz_generate INPUT OUTPUT.nlx: writes the icode file that the
// interp_fuzz target makes of INPUT, and prints the settings it runs it
// with as NAME=VALUE lines, so that a finding can be run with vmrun and
// kept as a program test (nlxdis turns the file into text).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/interp/program_generator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: interp_fuzz_generate INPUT OUTPUT.nlx\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "interp_fuzz_generate: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  GeneratedProgram program = generate_program(input.data(), input.size());
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(program.icode.data()), static_cast<std::streamsize>(program.icode.size()));
  if (!out) {
    std::fprintf(stderr, "interp_fuzz_generate: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("# %s program\n", program.hostile ? "hostile" : "well-formed");
  for (const auto& [name, value] : program.env) std::printf("%s=%s\n", name.c_str(), value.c_str());
  return 0;
}
