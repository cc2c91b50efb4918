/*
 * Turns a list of source paths into one resolved program. A work queue starts with the given
 * paths; each file taken from it is read, lexed and parsed, and the links it declares are added at
 * the end. Names are resolved once, after the queue has run dry, because a name may be declared in
 * a file read later. Program and diagnostics build up in a single result that is moved out at the
 * end, so a reader object serves one run.
 */
#include "tools/translator/frontend.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/translator/lexer.h"
#include "tools/translator/parser.h"
#include "tools/translator/resolver.h"

namespace {

struct PendingFile {
  std::string path;
  bool linked;            // named by a link rather than given
  uint32_t linking_file;  // where that link is
  uint32_t link_line;
};

// The key is made from the path's text alone, without asking the disk: "a/../b.nlt" and "b.nlt"
// give the same key, but a symbolic link and its target do not.
std::string normal_key(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

// For example, name "util" linked from "src/main.nlt" gives "src/util.nlt".
std::string linked_path(const std::string& linking_file, const std::string& name) {
  return (std::filesystem::path(linking_file).parent_path() / (name + ".nlt")).string();
}

class ProgramReader {
 public:
  explicit ProgramReader(const SourceReader& reader) : reader_(reader) {}

  FrontendResult run(const std::vector<std::string>& paths,
                     const std::optional<std::string>& first_text) {
    for (const std::string& path : paths) enqueue({path, false, 0, 0});
    // The loop goes by index and checks the size each round because add_file appends to pending_
    // while it runs.
    for (size_t next = 0; next < pending_.size(); ++next) {
      // A copy, since an append in add_file may move the vector's elements.
      PendingFile file = pending_[next];
      // Text given by the caller stands in for the first file only. An empty reader counts as
      // finding nothing, as calling it would throw.
      std::optional<std::string> text =
          next == 0 && first_text ? first_text : (reader_ ? reader_(file.path) : std::nullopt);
      if (!text) {
        report_unreadable(file);
        continue;
      }
      add_file(file.path, *text);
    }
    resolve_program(result_.program, result_.diagnostics, !result_.diagnostics.has_errors());
    return std::move(result_);
  }

 private:
  void enqueue(PendingFile file) {
    // Marking a path when it is queued, not when it is read, drops duplicates early and ends link
    // cycles.
    if (seen_.insert(normal_key(file.path)).second) pending_.push_back(std::move(file));
  }

  void report_unreadable(const PendingFile& file) {
    if (!file.linked) {
      result_.diagnostics.error(file.path, 0, "cannot open source file");
      return;
    }
    // The error is placed at the link, not in the file that could not be opened. The index is
    // valid because a file enters program.files before its links are queued.
    result_.diagnostics.error(result_.program.files[file.linking_file], file.link_line,
                              "cannot open linked file \"" + file.path + "\"");
  }

  void add_file(const std::string& path, const std::string& text) {
    Program& program = result_.program;
    uint32_t index = static_cast<uint32_t>(program.files.size());
    program.files.push_back(path);
    size_t first_link = program.links.size();
    std::vector<Token> tokens = lex_source(text, index, path, result_.diagnostics);
    parse_file(tokens, path, program, result_.diagnostics);
    // Links from first_link on are the ones this file has just added; earlier ones already have
    // their paths.
    for (size_t i = first_link; i < program.links.size(); ++i) {
      LinkDecl& link = program.links[i];
      link.path = linked_path(path, link.name.name);
      enqueue({link.path, true, index, link.name.pos.line});
    }
  }

  const SourceReader& reader_;
  FrontendResult result_;
  std::vector<PendingFile> pending_;
  std::set<std::string> seen_;
};

}  // namespace

std::optional<std::string> read_source_file(const std::string& path) {
  std::error_code ec;
  // Opening a directory as a stream can succeed on some systems, so it is ruled out first.
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets the fail bit on the output stream, not the bad bit on this one, so it
  // yields an empty text rather than nullopt.
  if (in.bad()) return std::nullopt;
  return text.str();
}

FrontendResult parse_program(const std::vector<std::string>& paths, const SourceReader& reader) {
  return ProgramReader(reader).run(paths, std::nullopt);
}

FrontendResult parse_program_text(const std::string& file_name, const std::string& text,
                                  const SourceReader& reader) {
  return ProgramReader(reader).run({file_name}, text);
}
