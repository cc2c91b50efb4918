// Errors and warnings of the front end, one line each:
//   File NAME; Line N # MESSAGE
// Any error makes the translation fail; warnings do not. After ERROR_LIMIT
// errors the list is closed with one "too many errors" entry, so that
// hopeless input cannot produce unbounded output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Severity { Warning, Error };

struct Diagnostic {
  Severity severity;
  std::string file;
  uint32_t line;
  std::string message;
};

// "File %s; Line %d # %s"; a warning's message reads "warning: ...".
std::string format_diagnostic(const Diagnostic& d);

class Diagnostics {
 public:
  static constexpr size_t ERROR_LIMIT = 100;

  void error(const std::string& file, uint32_t line, std::string message);
  void warning(const std::string& file, uint32_t line, std::string message);

  bool has_errors() const { return error_count_ > 0; }
  size_t error_count() const { return error_count_; }
  // True once ERROR_LIMIT errors were reported; later errors are dropped.
  bool saturated() const { return error_count_ >= ERROR_LIMIT; }
  const std::vector<Diagnostic>& entries() const { return entries_; }

  // Every entry formatted, one per line, each ending in a newline.
  std::string to_text() const;

 private:
  std::vector<Diagnostic> entries_;
  size_t error_count_ = 0;
};
