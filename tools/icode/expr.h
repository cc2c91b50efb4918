// Values that are known only once the image is laid out: a constant plus
// labels (each standing for its offset within its own area), or the index of
// a global or the number of a field, looked up by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace icode {

// A label is a handle that an ImageBuilder hands out.
using LabelId = int;

struct Expr {
  // Global: the index of the global of that name. Field: the number of the
  // field. DefaultTag / DefaultVal: the words of the value that a global of
  // that name holds when its declaration gives none (the procedure or record
  // constructor of that name, else the built-in function, else null).
  enum class Symbol : uint8_t { None, Global, Field, DefaultTag, DefaultVal };

  int64_t constant = 0;
  struct Term {
    LabelId label;
    int sign;  // +1 or -1
  };
  std::vector<Term> labels;
  Symbol symbol = Symbol::None;
  std::string name;  // of the global or field

  Expr() = default;
  Expr(int64_t c) : constant(c) {}  // NOLINT: numbers convert freely
  static Expr at(LabelId label, int64_t addend = 0) {
    Expr e(addend);
    e.labels.push_back({label, +1});
    return e;
  }
  static Expr global_index(std::string name) {
    Expr e;
    e.symbol = Symbol::Global;
    e.name = std::move(name);
    return e;
  }
  static Expr field_number(std::string name) {
    Expr e;
    e.symbol = Symbol::Field;
    e.name = std::move(name);
    return e;
  }
  bool is_constant() const { return labels.empty() && symbol == Symbol::None; }
};

// A descriptor whose words may depend on the layout.
struct DescExpr {
  Expr tag;
  Expr val;
};

}  // namespace icode
