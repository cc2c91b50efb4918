#include "tools/translator/diagnostics.h"

std::string format_diagnostic(const Diagnostic& d) {
  std::string text = "File " + d.file + "; Line " + std::to_string(d.line) + " # ";
  if (d.severity == Severity::Warning) text += "warning: ";
  return text + d.message;
}

void Diagnostics::error(const std::string& file, uint32_t line, std::string message) {
  if (saturated()) return;
  ++error_count_;
  entries_.push_back({Severity::Error, file, line, std::move(message)});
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
