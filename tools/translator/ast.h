// The syntax tree that the parser builds, the resolver annotates and the code
// generator walks.
//
// Every expression is a Node; NOLT_NODE_KINDS lists the kinds with the name the
// tree printer gives them and the layout of their children (a trailing "..."
// means any number; brackets an optional last child). A Program holds the
// declarations of all source files of one program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/translator/keyword_table.h"
#include "tools/translator/operators.h"
#include "tools/translator/source_pos.h"

//  X(Kind, printed name, children)
#define NOLT_NODE_KINDS(X)                                                      \
  X(IntLiteral, "int", "")             /* int_value */                          \
  X(RealLiteral, "real", "")           /* real_value */                         \
  X(StringLiteral, "string", "")       /* text: the characters */               \
  X(CsetLiteral, "cset", "")           /* text: the characters */               \
  X(Keyword, "keyword", "")            /* keyword */                            \
  X(Identifier, "id", "")              /* text: the name; binding */            \
  X(Omitted, "_", "")                  /* argument or element left out: &null */ \
  X(Unary, "unary", "operand")         /* unary_op */                           \
  X(Binary, "binary", "left right")    /* binary_op */                          \
  X(AugAssign, "augassign", "target value") /* binary_op: the op of op:= */     \
  X(ToBy, "to", "from to [by]")        /* without by: step 1 */                 \
  X(Call, "call", "callee args...")                                             \
  X(CoexprCall, "call{}", "callee bodies...") /* e{e1, ...} */                  \
  X(Subscript, "[]", "subject index")  /* e[i1, i2] is e[i1][i2] */             \
  X(Section, "[:]", "subject from to")                                          \
  X(SectionPlus, "[+:]", "subject from length")                                 \
  X(SectionMinus, "[-:]", "subject from length")                                \
  X(Field, "field", "record")          /* text: field name; field_number */     \
  X(Mutual, "mutual", "exprs...")      /* (e1, ..., en), n > 1 */              \
  X(Compound, "compound", "exprs...")  /* {e1; ...; en}, n >= 1 */              \
  X(ListCons, "list", "elements...")   /* [e1, ...] */                          \
  X(If, "if", "condition then [else]")                                          \
  X(While, "while", "condition [body]")                                         \
  X(Until, "until", "condition [body]")                                         \
  X(Every, "every", "generator [body]")                                         \
  X(Repeat, "repeat", "body")                                                   \
  X(Case, "case", "subject clauses...") /* CaseClause and DefaultClause */      \
  X(CaseClause, "clause", "selector body")                                      \
  X(DefaultClause, "default", "body")                                           \
  X(Break, "break", "[value]")         /* without value: &null */               \
  X(Next, "next", "")                                                           \
  X(Return, "return", "[value]")       /* without value: &null */               \
  X(Suspend, "suspend", "[value]")     /* without value: &null */               \
  X(Fail, "fail", "")                                                           \
  X(Create, "create", "body")

enum class NodeKind : uint8_t {
#define NOLT_ENUM_ENTRY(name, printed, children) name,
  NOLT_NODE_KINDS(NOLT_ENUM_ENTRY)
#undef NOLT_ENUM_ENTRY
};

const char* node_kind_name(NodeKind kind);

// What an identifier denotes, set by the resolver. Argument, Local and Static
// carry the operand of arg_var, local_var and static_var (statics are numbered
// over the whole program); Global the index in Program::global_symbols.
enum class BindingKind : uint8_t { Unresolved, Argument, Local, Static, Global };

struct Binding {
  BindingKind kind = BindingKind::Unresolved;
  int index = 0;
};

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
  NodeKind kind;
  SourcePos pos;    // the node's leading token, or its operator
  uint32_t height;  // 1 + the greatest height of the children
  UnaryOp unary_op = UnaryOp::Not;
  BinaryOp binary_op = BinaryOp::Assign;
  int32_t int_value = 0;
  double real_value = 0.0;
  std::string text;
  const KeywordInfo* keyword = nullptr;
  Binding binding;
  int field_number = -1;  // Field: set by the resolver
  std::vector<NodePtr> kids;

  Node(NodeKind k, SourcePos p) : kind(k), pos(p), height(1) {}
};

struct NameDecl {
  std::string name;
  SourcePos pos;
};

struct ProcedureDecl {
  NameDecl name;
  std::vector<NameDecl> params;
  bool variadic = false;  // last parameter written NAME[]
  std::vector<NameDecl> locals;   // declared; the resolver appends undeclared ones
  std::vector<NameDecl> statics;
  NodePtr initial;                // or null
  std::vector<NodePtr> body;
  SourcePos end_pos;
  // Set by the resolver:
  size_t declared_local_count = 0;
  int first_static = 0;           // program-wide number of statics[0]
};

struct RecordDecl {
  NameDecl name;
  std::vector<NameDecl> fields;
};

struct LinkDecl {
  NameDecl name;     // as written, without ".nlt"
  std::string path;  // the file it names: directory of the linking file + NAME.nlt
};

enum class GlobalKind : uint8_t { Procedure, Record, Variable, Builtin };

struct GlobalSymbol {
  std::string name;
  GlobalKind kind;
  // Procedure and Record: index into Program::procedures or ::records;
  // Builtin: the function's number; Variable: index into Program::globals.
  int index;
};

struct Program {
  std::vector<std::string> files;  // as given, or as a link named them
  std::vector<ProcedureDecl> procedures;
  std::vector<RecordDecl> records;
  std::vector<NameDecl> globals;
  std::vector<LinkDecl> links;
  // Set by the resolver. The global symbols: main first, then the other
  // procedures, the records, the declared globals and the built-in functions
  // the program names, in order of first mention.
  std::vector<GlobalSymbol> global_symbols;
  std::vector<std::string> field_names;  // field numbers, by first declaration
  int static_count = 0;
};
