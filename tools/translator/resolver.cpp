/*
 * Binds the names in a parsed program to what they stand for and numbers globals, record fields
 * and statics, writing the results into the program and its tree. Globals and fields are collected
 * first, because the walk over the procedure bodies looks names up in both tables. The procedures
 * then follow in order, sharing one count of statics and a global table that grows when a body
 * mentions a builtin. The walk also counts enclosing loops to check break and next. Errors go to
 * the diagnostics and do not stop the pass.
 */
#include "tools/translator/resolver.h"

#include <unordered_map>

#include "tools/translator/builtin_names.h"

namespace {

class Resolver {
 public:
  Resolver(Program& program, Diagnostics& diagnostics, bool require_main)
      : program_(program), diags_(diagnostics), require_main_(require_main) {}

  void run() {
    collect_globals();
    number_fields();
    for (ProcedureDecl& proc : program_.procedures) resolve_procedure(proc);
  }

 private:
  const std::string& file_of(const SourcePos& pos) const {
    // Static because a reference to it is returned.
    static const std::string unknown = "?";
    return pos.file < program_.files.size() ? program_.files[pos.file] : unknown;
  }
  void error(const SourcePos& pos, std::string message) {
    diags_.error(file_of(pos), pos.line, std::move(message));
  }
  static std::string quoted(const std::string& name) { return "\"" + name + "\""; }

  // The one place where global symbols are added, which keeps global_positions_ in step with them:
  // both are indexed by symbol number. Builtins have no declaration and get a default position.
  int add_global(const std::string& name, GlobalKind kind, int index, SourcePos pos = {}) {
    program_.global_symbols.push_back({name, kind, index});
    global_positions_.push_back(pos);
    int number = static_cast<int>(program_.global_symbols.size()) - 1;
    globals_[name] = number;
    return number;
  }

  static bool before(const SourcePos& a, const SourcePos& b) {
    if (a.file != b.file) return a.file < b.file;
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  }

  // A top-level name declared twice is an error, reported at the later of the
  // two declarations; a global variable may be declared again (linked files
  // often share globals).
  void declare_global(const NameDecl& decl, GlobalKind kind, int index) {
    auto found = globals_.find(decl.name);
    if (found != globals_.end()) {
      // The first declaration keeps its symbol in either case; a repeated variable adds nothing.
      if (kind != GlobalKind::Variable || program_.global_symbols[found->second].kind != GlobalKind::Variable) {
        const SourcePos& other = global_positions_[found->second];
        error(before(other, decl.pos) ? decl.pos : other, "duplicate declaration of " + quoted(decl.name));
      }
      return;
    }
    add_global(decl.name, kind, index, decl.pos);
  }

  void collect_globals() {
    std::vector<ProcedureDecl>& procs = program_.procedures;
    int main_index = -1;
    for (size_t i = 0; i < procs.size() && main_index < 0; ++i)
      if (procs[i].name.name == "main") main_index = static_cast<int>(i);
    if (main_index < 0 && require_main_)
      diags_.error(program_.files.empty() ? std::string("?") : program_.files[0], 0,
                   "no procedure \"main\" in the program");
    // Entering the main procedure first gives it the lowest symbol number. A second procedure of
    // that name is met in the loop below and reported as a duplicate.
    if (main_index >= 0) declare_global(procs[main_index].name, GlobalKind::Procedure, main_index);
    for (size_t i = 0; i < procs.size(); ++i)
      if (static_cast<int>(i) != main_index) declare_global(procs[i].name, GlobalKind::Procedure, static_cast<int>(i));
    for (size_t i = 0; i < program_.records.size(); ++i)
      declare_global(program_.records[i].name, GlobalKind::Record, static_cast<int>(i));
    for (size_t i = 0; i < program_.globals.size(); ++i)
      declare_global(program_.globals[i], GlobalKind::Variable, static_cast<int>(i));
  }

  // A field name has one number across all records: a(x, y) and b(y, z) give x 0, y 1 and z 2.
  void number_fields() {
    for (const RecordDecl& record : program_.records) {
      std::unordered_map<std::string, bool> seen;
      for (const NameDecl& field : record.fields) {
        if (!seen.emplace(field.name, true).second)
          error(field.pos, "field " + quoted(field.name) + " declared twice in record " + record.name.name);
        if (fields_.emplace(field.name, static_cast<int>(program_.field_names.size())).second)
          program_.field_names.push_back(field.name);
      }
    }
  }

  void declare_local(const NameDecl& decl, BindingKind kind, int index) {
    // A failed emplace leaves the first binding in force, so later uses refer to that declaration.
    // Parameters, locals and statics share this one scope.
    if (!scope_.emplace(decl.name, Binding{kind, index}).second)
      error(decl.pos, quoted(decl.name) + " declared twice in procedure " + proc_->name.name);
  }

  void resolve_procedure(ProcedureDecl& proc) {
    proc_ = &proc;
    scope_.clear();
    for (size_t i = 0; i < proc.params.size(); ++i)
      declare_local(proc.params[i], BindingKind::Argument, static_cast<int>(i));
    for (size_t i = 0; i < proc.locals.size(); ++i)
      declare_local(proc.locals[i], BindingKind::Local, static_cast<int>(i));
    // Must be taken before the body is walked, because lookup appends undeclared names to the
    // locals.
    proc.declared_local_count = proc.locals.size();
    // Statics are numbered across the program: with a count of 3, two statics get 3 and 4, and the
    // next procedure starts at 5.
    proc.first_static = program_.static_count;
    for (size_t i = 0; i < proc.statics.size(); ++i)
      declare_local(proc.statics[i], BindingKind::Static, proc.first_static + static_cast<int>(i));
    program_.static_count += static_cast<int>(proc.statics.size());
    loop_depth_ = 0;
    if (proc.initial) resolve(*proc.initial);
    for (NodePtr& statement : proc.body) resolve(*statement);
  }

  // Names of the procedure hide globals, and globals hide builtins.
  Binding lookup(const Node& id) {
    if (auto local = scope_.find(id.text); local != scope_.end()) return local->second;
    if (auto global = globals_.find(id.text); global != globals_.end())
      return {BindingKind::Global, global->second};
    // A result of 0 means the name is no builtin. A builtin enters the global table at its first
    // use, so later uses find it there.
    if (int number = builtin_number(id.text))
      return {BindingKind::Global, add_global(id.text, GlobalKind::Builtin, number)};
    diags_.warning(file_of(id.pos), id.pos.line,
                   "undeclared identifier " + quoted(id.text) + " in procedure " + proc_->name.name +
                       " (taken as a local)");
    // The index is the size before the append: after two locals the new one is number 2. Adding it
    // to the scope also limits the warning to one per name and procedure.
    Binding binding{BindingKind::Local, static_cast<int>(proc_->locals.size())};
    proc_->locals.push_back({id.text, id.pos});
    scope_.emplace(id.text, binding);
    return binding;
  }

  static bool is_loop(NodeKind kind) {
    return kind == NodeKind::While || kind == NodeKind::Until || kind == NodeKind::Every ||
           kind == NodeKind::Repeat;
  }

  void resolve_kids(Node& node) {
    for (NodePtr& kid : node.kids) resolve(*kid);
  }

  // Cases that return have dealt with their children themselves; those that break out of the
  // switch have them resolved below.
  void resolve(Node& node) {
    switch (node.kind) {
      case NodeKind::Identifier:
        node.binding = lookup(node);
        return;
      case NodeKind::Field:
        // The lookup goes by name alone, since the record type of the subject is not considered
        // here.
        if (auto field = fields_.find(node.text); field != fields_.end())
          node.field_number = field->second;
        else
          error(node.pos, "no record has a field " + quoted(node.text));
        break;
      case NodeKind::Break:
      case NodeKind::Next: {
        if (loop_depth_ == 0) {
          error(node.pos, std::string(node.kind == NodeKind::Break ? "\"break\"" : "\"next\"") +
                              " outside a loop");
          // The children are still resolved, so names in the misplaced break's value get their
          // bindings.
          resolve_kids(node);
          return;
        }
        // The value of break is evaluated outside the loop it leaves.
        --loop_depth_;
        // In two nested loops "break break" passes, with depth 2 at the outer and 1 at the inner.
        // In a single loop the inner one sees 0 and is reported.
        resolve_kids(node);
        ++loop_depth_;
        return;
      }
      case NodeKind::Create: {
        // A co-expression body cannot leave a loop around the create.
        int saved = loop_depth_;
        loop_depth_ = 0;
        resolve_kids(node);
        loop_depth_ = saved;
        return;
      }
      default:
        break;
    }
    if (is_loop(node.kind)) {
      // The raised depth covers the control expression as well as the "do" part.
      ++loop_depth_;
      resolve_kids(node);
      --loop_depth_;
      return;
    }
    resolve_kids(node);
  }

  Program& program_;
  Diagnostics& diags_;
  bool require_main_;
  std::unordered_map<std::string, int> globals_;
  std::vector<SourcePos> global_positions_;  // by global symbol
  std::unordered_map<std::string, int> fields_;
  // Holds the names of the procedure in proc_ only; it is cleared for each one.
  std::unordered_map<std::string, Binding> scope_;
  ProcedureDecl* proc_ = nullptr;
  int loop_depth_ = 0;
};

}  // namespace

void resolve_program(Program& program, Diagnostics& diagnostics, bool require_main) {
  Resolver(program, diagnostics, require_main).run();
}
