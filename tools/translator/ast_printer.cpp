/*
 * Turns a syntax tree into S-expression text by appending to one string while walking the tree
 * depth first. The two functions at the end each make a TreePrinter, run it once and take its
 * string. Program printing goes through the links, globals, records and procedures in turn, and
 * hands each initial clause and body statement to the same recursive node printer that serves
 * single expressions. Nothing in the tree is changed, and binding numbers appear only when the
 * options ask for them.
 */
#include "tools/translator/ast_printer.h"

#include <charconv>
#include <cstdio>

namespace {

// The quote character and backslash get a backslash, and bytes outside printable ASCII become
// two-digit hex, so a newline prints as \x0a. Reading the text as unsigned char keeps bytes from
// 128 up from turning negative in the range tests and in the hex output.
void append_quoted(std::string& out, const std::string& text, char quote) {
  out += quote;
  for (unsigned char c : text) {
    if (c == static_cast<unsigned char>(quote) || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
    }
  }
  out += quote;
}

// to_chars gives the shortest digits that read back as the same double. A result with no point,
// exponent or letter n, such as 2, gets ".0" so that it can't be taken for an integer literal;
// 1e+20, inf and nan stay as they are.
void append_real(std::string& out, double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  if (text.find_first_of(".en") == std::string::npos) text += ".0";
  out += text;
}

const char* binding_name(BindingKind kind) {
  switch (kind) {
    case BindingKind::Argument: return "arg";
    case BindingKind::Local: return "local";
    case BindingKind::Static: return "static";
    case BindingKind::Global: return "global";
    case BindingKind::Unresolved: break;
  }
  return "unresolved";
}

class TreePrinter {
 public:
  explicit TreePrinter(const PrintOptions& options) : options_(options) {}

  void node(const Node& n) {
    // Leaves return from this switch without parentheses; the other kinds go on to the
    // parenthesized form below.
    switch (n.kind) {
      case NodeKind::IntLiteral: out_ += std::to_string(n.int_value); return;
      case NodeKind::RealLiteral: append_real(out_, n.real_value); return;
      case NodeKind::StringLiteral: append_quoted(out_, n.text, '"'); return;
      case NodeKind::CsetLiteral: append_quoted(out_, n.text, '\''); return;
      case NodeKind::Keyword: out_ += "&" + n.text; return;
      case NodeKind::Omitted: out_ += "_"; return;
      case NodeKind::Identifier:
        out_ += n.text;
        if (options_.bindings)
          out_ += std::string("#") + binding_name(n.binding.kind) + std::to_string(n.binding.index);
        return;
      default: break;
    }
    out_ += '(';
    switch (n.kind) {
      case NodeKind::Unary: out_ += unary_info(n.unary_op).spelling; break;
      case NodeKind::Binary: out_ += binary_info(n.binary_op).spelling; break;
      case NodeKind::AugAssign: out_ += std::string(binary_info(n.binary_op).spelling) + ":="; break;
      default: out_ += node_kind_name(n.kind); break;
    }
    for (const NodePtr& kid : n.kids) {
      out_ += ' ';
      node(*kid);
    }
    // The field name is text and not a child, so it follows the record expression: r.x prints as
    // (field r x), or (field r x#4) with bindings when its number is 4.
    if (n.kind == NodeKind::Field) {
      out_ += ' ' + n.text;
      if (options_.bindings) out_ += "#" + std::to_string(n.field_number);
    }
    out_ += ')';
  }

  void names(const char* head, const std::vector<NameDecl>& list, const char* last_suffix = "") {
    out_ += '(';
    out_ += head;
    for (size_t i = 0; i < list.size(); ++i) {
      out_ += ' ' + list[i].name;
      // The suffix joins the last name without a space, so a variadic list a, b reads (params a
      // b[]). An empty list gets no suffix.
      if (i + 1 == list.size()) out_ += last_suffix;
    }
    out_ += ')';
  }

  void procedure(const ProcedureDecl& proc) {
    out_ += "(procedure " + proc.name.name + " ";
    names("params", proc.params, proc.variadic ? "[]" : "");
    if (!proc.locals.empty()) {
      out_ += "\n  ";
      names("local", proc.locals);
    }
    if (!proc.statics.empty()) {
      out_ += "\n  ";
      names("static", proc.statics);
    }
    if (proc.initial) {
      out_ += "\n  (initial ";
      node(*proc.initial);
      out_ += ')';
    }
    for (const NodePtr& statement : proc.body) {
      out_ += "\n  ";
      node(*statement);
    }
    out_ += ")\n";
  }

  void program(const Program& p) {
    for (const LinkDecl& link : p.links) out_ += "(link " + link.name.name + ")\n";
    if (!p.globals.empty()) {
      names("global", p.globals);
      out_ += '\n';
    }
    for (const RecordDecl& record : p.records) {
      names(("record " + record.name.name).c_str(), record.fields);
      out_ += '\n';
    }
    for (const ProcedureDecl& proc : p.procedures) procedure(proc);
  }

  // Moves the text out, so this must be the last call on the printer.
  std::string take() { return std::move(out_); }

 private:
  const PrintOptions& options_;
  std::string out_;
};

}  // namespace

std::string print_node(const Node& node, const PrintOptions& options) {
  TreePrinter printer(options);
  printer.node(node);
  return printer.take();
}

std::string print_program(const Program& program, const PrintOptions& options) {
  TreePrinter printer(options);
  printer.program(program);
  return printer.take();
}
