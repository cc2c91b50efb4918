// The arithmetic operators + - * / % ^ and unary - and +. Both operands
// integers: integer arithmetic that never wraps. Otherwise both are taken as
// reals and the result is a new real block.
#include <cmath>
#include <cstdint>

#include "interp/errors.h"
#include "operators/arithmetic.h"
#include "operators/operators.h"
#include "runtime/convert.h"
#include "runtime/status.h"

namespace {
Descriptor slot(Addr args, int i) { return load_desc(arg_slot(args, i)); }

// The number in slot i; error 102 with the operand as passed when it is none.
bool numeric_operand(Addr args, int i, NumericValue* out) {
  const Descriptor d = slot(args, i);
  if (to_numeric(d, out) != CV_FAILED) return true;
  run_error(102, &d);
  return false;
}

double as_real(const NumericValue& v) { return v.is_integer ? static_cast<double>(v.integer) : v.real; }

int produce_integer(Addr args, int32_t i) {
  store_desc(args, int_desc(i));
  return SIG_RESULT;
}

int produce_real(Addr args, double x) {
  Descriptor r;
  if (make_real(x, &r) == RC_ERROR) {
    run_error(0, nullptr);
    return SIG_FAIL;
  }
  store_desc(args, r);
  return SIG_RESULT;
}

// Raises an error without an offending value; the operator then fails.
int fail_with(int number) {
  run_error(-number, nullptr);
  return SIG_FAIL;
}

// Converts both operands (the first one first) and takes the integer path
// when both are integers, the real path otherwise.
template <class IntegerPath, class RealPath>
int binary(Addr args, IntegerPath integer_path, RealPath real_path) {
  NumericValue x, y;
  if (!numeric_operand(args, 1, &x) || !numeric_operand(args, 2, &y)) return SIG_FAIL;
  if (x.is_integer && y.is_integer) return integer_path(args, x.integer, y.integer);
  return real_path(args, x, y);
}

// Error `number` naming the second operand, which is 0.
int by_zero(Addr args, int number) {
  const Descriptor y = slot(args, 2);
  run_error(number, &y);
  return SIG_FAIL;
}

// Real x % y: the remainder of the quotient truncated toward zero, with the
// sign of x. A divisor of 0.0 is an error, as it is for real division.
int real_remainder(Addr args, double x, double y) {
  if (y == 0.0) return fail_with(204);
  const double q = std::trunc(x / y);
  double r = x - q * y;
  if (x < 0 && r > 0) r -= std::fabs(y);
  if (x >= 0 && r < 0) r += std::fabs(y);
  return produce_real(args, r);
}

int real_power(Addr args, const NumericValue& x, const NumericValue& y) {
  const double base = as_real(x), exponent = as_real(y);
  if (base == 0.0 && exponent <= 0.0) return fail_with(204);
  if (base < 0.0 && !y.is_integer) return fail_with(206);
  return produce_real(args, std::pow(base, exponent));
}
}  // namespace

int op_add(Addr args) {
  return binary(
      args, [](Addr a, int32_t x, int32_t y) { return produce_integer(a, checked_add(x, y)); },
      [](Addr a, const NumericValue& x, const NumericValue& y) { return produce_real(a, as_real(x) + as_real(y)); });
}

int op_subtract(Addr args) {
  return binary(
      args, [](Addr a, int32_t x, int32_t y) { return produce_integer(a, checked_sub(x, y)); },
      [](Addr a, const NumericValue& x, const NumericValue& y) { return produce_real(a, as_real(x) - as_real(y)); });
}

int op_multiply(Addr args) {
  return binary(
      args, [](Addr a, int32_t x, int32_t y) { return produce_integer(a, checked_mul(x, y)); },
      [](Addr a, const NumericValue& x, const NumericValue& y) { return produce_real(a, as_real(x) * as_real(y)); });
}

// The one quotient outside the range, -2147483648 / -1, is an overflow like
// those of the checked routines.
int op_divide(Addr args) {
  return binary(
      args,
      [](Addr a, int32_t x, int32_t y) -> int {
        if (y == 0) return by_zero(a, 201);
        if (x == INT32_MIN && y == -1) run_error_fatal(-203, nullptr);
        return produce_integer(a, x / y);
      },
      [](Addr a, const NumericValue& x, const NumericValue& y) -> int {
        if (as_real(y) == 0.0) return fail_with(204);
        return produce_real(a, as_real(x) / as_real(y));
      });
}

int op_remainder(Addr args) {
  return binary(
      args,
      [](Addr a, int32_t x, int32_t y) -> int {
        if (y == 0) return by_zero(a, 202);
        return produce_integer(a, y == -1 ? 0 : x % y);
      },
      [](Addr a, const NumericValue& x, const NumericValue& y) { return real_remainder(a, as_real(x), as_real(y)); });
}

int op_exponent(Addr args) {
  return binary(
      args,
      [](Addr a, int32_t x, int32_t y) -> int {
        int32_t power;
        if (int_power(x, y, &power) == RC_ERROR) {
          run_error(0, nullptr);
          return SIG_FAIL;
        }
        return produce_integer(a, power);
      },
      real_power);
}

// -x. Negating -2147483648 is an ordinary error naming the operand.
int op_negate(Addr args) {
  NumericValue x;
  if (!numeric_operand(args, 1, &x)) return SIG_FAIL;
  if (!x.is_integer) return produce_real(args, -x.real);
  if (x.integer == INT32_MIN) {
    const Descriptor operand = slot(args, 1);
    run_error(203, &operand);
    return SIG_FAIL;
  }
  return produce_integer(args, -x.integer);
}

// +x: the operand as a number; a real always gives a new block.
int op_numeric(Addr args) {
  NumericValue x;
  if (!numeric_operand(args, 1, &x)) return SIG_FAIL;
  return x.is_integer ? produce_integer(args, x.integer) : produce_real(args, x.real);
}
