/*
 * Collects errors and warnings in the order they are reported and renders each as one printable
 * line. The error count alone decides when the list is closed, and from then on warnings are
 * dropped as well.
 */
#include "tools/translator/diagnostics.h"

#include <cstdio>

namespace {

// A diagnostic is one line: control characters (from file names or literal
// text quoted in a message) are shown as \xHH.
std::string printable(const std::string& text) {
  std::string out;
  // Taken as unsigned, bytes from 128 up fail both tests and pass unchanged, so UTF-8 text stays
  // readable.
  for (unsigned char c : text) {
    if (c < 32 || c == 127) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::string format_diagnostic(const Diagnostic& d) {
  std::string text = "File " + printable(d.file) + "; Line " + std::to_string(d.line) + " # ";
  if (d.severity == Severity::Warning) text += "warning: ";
  return text + printable(d.message);
}

void Diagnostics::error(const std::string& file, uint32_t line, std::string message) {
  if (saturated()) return;
  ++error_count_;
  entries_.push_back({Severity::Error, file, line, std::move(message)});
  // Only the 100th error gets here with the limit reached; the closing entry is not counted, so
  // error_count_ stays at 100.
  if (saturated()) entries_.push_back({Severity::Error, file, line, "too many errors; giving up"});
}

void Diagnostics::warning(const std::string& file, uint32_t line, std::string message) {
  if (saturated()) return;
  entries_.push_back({Severity::Warning, file, line, std::move(message)});
}

std::string Diagnostics::to_text() const {
  std::string text;
  for (const Diagnostic& d : entries_) text += format_diagnostic(d) + "\n";
  return text;
}
