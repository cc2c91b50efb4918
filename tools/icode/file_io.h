// Whole-file reading and writing for the icode tools.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace icode {

// The bytes of the file at `path` ("-": standard input), or nullopt.
std::optional<std::string> read_file(const std::string& path);
// Writes `bytes` to `path` ("-": standard output); false on failure.
bool write_file(const std::string& path, const void* bytes, size_t size);

}  // namespace icode
