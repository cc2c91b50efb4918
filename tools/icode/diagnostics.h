// Errors found while building or assembling an image: each names the source
// line it came from (0 when the builder was driven by a program, not a text).
#pragma once

#include <string>
#include <vector>

namespace icode {

struct Diagnostic {
  int line = 0;
  std::string message;
};

class Diagnostics {
 public:
  void error(int line, std::string message) { list_.push_back({line, std::move(message)}); }
  bool empty() const { return list_.empty(); }
  const std::vector<Diagnostic>& list() const { return list_; }
  // "NAME:LINE: message" lines, one per error ("NAME: message" for line 0).
  std::string format(const std::string& source_name) const {
    std::string out;
    for (const Diagnostic& d : list_) {
      out += source_name;
      if (d.line > 0) out += ":" + std::to_string(d.line);
      out += ": " + d.message + "\n";
    }
    return out;
  }

 private:
  std::vector<Diagnostic> list_;
};

}  // namespace icode
