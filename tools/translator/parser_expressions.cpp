// Expressions: precedence climbing over the binary operator table, prefix
// operators, postfix forms and primaries, control structures.
#include <array>

#include "tools/translator/parser_internal.h"

namespace {

// These counts hold only while RevExchange, Refresh and Conjunction are the last enumerators and
// the values run from 0 without gaps. A token kind placed after RevExchange would index past the
// tables below.
constexpr size_t TOKEN_KIND_COUNT = static_cast<size_t>(TokenKind::RevExchange) + 1;
constexpr int UNARY_COUNT = static_cast<int>(UnaryOp::Refresh) + 1;
constexpr int BINARY_COUNT = static_cast<int>(BinaryOp::Conjunction) + 1;

// The operators that tokens spell, found by spelling once.
struct OperatorTokens {
  // Both tables are indexed by token kind and filled independently, so one token may have a binary
  // and a unary meaning. Position decides between them: parse_operand looks in unary,
  // infix_operator in binary.
  std::array<std::optional<BinaryOp>, TOKEN_KIND_COUNT> binary;
  std::array<std::optional<UnaryOp>, TOKEN_KIND_COUNT> unary;

  OperatorTokens() {
    for (size_t k = 0; k < TOKEN_KIND_COUNT; ++k) {
      std::string_view spelling = token_spelling(static_cast<TokenKind>(k));
      // Kinds without a fixed spelling keep empty entries in both tables and so are never taken
      // for operators.
      if (spelling.empty()) continue;
      for (int b = 0; b < BINARY_COUNT; ++b)
        if (binary_info(static_cast<BinaryOp>(b)).spelling == spelling) binary[k] = static_cast<BinaryOp>(b);
      for (int u = 0; u < UNARY_COUNT; ++u)
        if (unary_info(static_cast<UnaryOp>(u)).spelling == spelling) unary[k] = static_cast<UnaryOp>(u);
    }
  }
};

// The table is built at the first call and shared by every parser afterwards.
const OperatorTokens& operator_tokens() {
  static const OperatorTokens table;
  return table;
}

// Finds the prefix operator spelled by one character; parse_operand uses it to split a token such
// as "--" into single operators.
std::optional<UnaryOp> unary_for_char(char c) {
  for (int u = 0; u < UNARY_COUNT; ++u) {
    std::string_view s = unary_info(static_cast<UnaryOp>(u)).spelling;
    if (s.size() == 1 && s[0] == c) return static_cast<UnaryOp>(u);
  }
  return std::nullopt;
}

// The binary operator a token stands for, with its level; augmented
// assignments are level-11 operators too.
struct InfixOperator {
  NodeKind kind;
  BinaryOp op;
  int level;
  Associativity associativity;
};

std::optional<InfixOperator> infix_operator(const Token& token) {
  // Sharing the level of plain assignment lets both kinds stand in one chain, which
  // parse_right_assoc_chain groups from the right.
  if (token.kind == TokenKind::AugAssign)
    return InfixOperator{NodeKind::AugAssign, token.aug_op, binary_info(BinaryOp::Assign).level,
                         Associativity::Right};
  std::optional<BinaryOp> op = operator_tokens().binary[static_cast<size_t>(token.kind)];
  if (!op) return std::nullopt;
  const BinaryOpInfo& info = binary_info(*op);
  return InfixOperator{NodeKind::Binary, *op, info.level, info.associativity};
}

}  // namespace

bool Parser::can_start_expression(TokenKind kind) {
  // "default" is ruled out because parse_primary has no case for it. Otherwise a return or break
  // directly before it would try to read it as a value and fail.
  return kind != TokenKind::Default && token_begins_expression(kind);
}

// An expression whose infix operators are all of level max_level or tighter.
NodePtr Parser::parse_expr(int max_level) {
  // A lower level binds tighter. The loop keeps wrapping left while the next operator is within
  // max_level, and leaves a looser one to the caller.
  NodePtr left = parse_operand();
  for (;;) {
    const Token& token = cur();
    // The bounds and the step are read one level tighter, so 1 to 10 by 2 becomes one node with
    // three children, and without "by" it has two. In 1 to 2 to 3 the first range becomes the left
    // bound of the second.
    if (token.kind == TokenKind::To && LEVEL_TO_BY <= max_level) {
      NodePtr node = make(NodeKind::ToBy, advance().pos);
      add_kid(*node, std::move(left));
      add_kid(*node, parse_expr(LEVEL_TO_BY - 1));
      if (accept(TokenKind::By)) add_kid(*node, parse_expr(LEVEL_TO_BY - 1));
      left = std::move(node);
      continue;
    }
    std::optional<InfixOperator> infix = infix_operator(token);
    if (!infix || infix->level > max_level) return left;
    if (infix->associativity == Associativity::Right) {
      // The call takes the whole run of operators of this level, as its operands stop at anything
      // that is not tighter.
      left = parse_right_assoc_chain(std::move(left), infix->level);
      continue;
    }
    SourcePos pos = advance().pos;
    // Reading the right side one level tighter makes a second operator of the same level end it,
    // so a op b op c groups as (a op b) op c.
    NodePtr right = parse_expr(infix->level - 1);
    left = make_binary(infix->kind, infix->op, pos, std::move(left), std::move(right));
  }
}

// first op e2 op e3 ... for right-associative operators of one level, read
// without recursion so that long chains cost no parser stack.
NodePtr Parser::parse_right_assoc_chain(NodePtr first, int level) {
  struct Link {
    InfixOperator infix;
    SourcePos pos;
    NodePtr operand;
  };
  std::vector<Link> links;
  for (;;) {
    // The operator is kept for each link, since operators of one level may differ within a chain.
    std::optional<InfixOperator> infix = infix_operator(cur());
    if (!infix || infix->level != level) break;
    SourcePos pos = advance().pos;
    links.push_back({*infix, pos, parse_expr(level - 1)});
  }
  // The cursor must stand on an operator of this level at the call, so links holds at least one
  // entry here.
  NodePtr result = std::move(links.back().operand);
  // The tree is built from the right. For a := b := c the result starts as c; k = 1 takes b from
  // links[0] and gives b := c, then k = 0 takes first and gives a := (b := c).
  for (size_t k = links.size(); k-- > 0;) {
    NodePtr left = k == 0 ? std::move(first) : std::move(links[k - 1].operand);
    result = make_binary(links[k].infix.kind, links[k].infix.op, links[k].pos, std::move(left),
                         std::move(result));
  }
  return result;
}

// Prefix operators, then a primary with its postfix forms. A token such as
// "--" or "~===" in prefix position is that many prefix operators.
NodePtr Parser::parse_operand() {
  struct Prefix {
    UnaryOp op;
    SourcePos pos;
  };
  std::vector<Prefix> prefixes;
  for (;;) {
    const Token& token = cur();
    if (std::optional<UnaryOp> op = operator_tokens().unary[static_cast<size_t>(token.kind)]) {
      prefixes.push_back({*op, token.pos});
    } else if (is_prefix_operator_run(token.kind)) {
      // Each character becomes its own entry at the token's position, so --x is read as -(-x).
      // is_prefix_operator_run may admit only tokens whose characters are all one-character unary
      // operators, because the lookup result is used unchecked.
      for (char c : token_spelling(token.kind)) prefixes.push_back({*unary_for_char(c), token.pos});
    } else {
      break;
    }
    advance();
  }
  bool is_control = false;
  NodePtr operand = parse_primary(is_control);
  // A control structure has already taken everything to its right that it could, so no postfix
  // forms are looked for after it. Prefix operators still apply to it.
  if (!is_control) operand = parse_postfix(std::move(operand));
  // The operator nearest the operand is applied first, which makes the first one written the root.
  for (size_t k = prefixes.size(); k-- > 0;)
    operand = make_unary(prefixes[k].op, prefixes[k].pos, std::move(operand));
  return operand;
}

// Postfix forms apply from left to right, each wrapping the tree so far as its first child:
// a.b(c)[d] is a subscript of a call of a field.
NodePtr Parser::parse_postfix(NodePtr subject) {
  for (;;) {
    if (at(TokenKind::LParen)) {
      SourcePos pos = advance().pos;
      // The guard lasts for this pair of brackets only, so f(x)(y)(z) does not add up nesting
      // levels. The growing height of such a chain is limited by add_kid.
      NestingGuard guard(*this);
      NodePtr call = make(NodeKind::Call, pos);
      add_kid(*call, std::move(subject));
      // f() has no arguments, while f(,) has two omitted ones.
      for (NodePtr& arg : parse_items(TokenKind::RParen, TokenKind::Comma)) add_kid(*call, std::move(arg));
      subject = std::move(call);
    } else if (at(TokenKind::LBrace)) {
      SourcePos pos = advance().pos;
      NestingGuard guard(*this);
      NodePtr call = make(NodeKind::CoexprCall, pos);
      add_kid(*call, std::move(subject));
      for (NodePtr& body : parse_items(TokenKind::RBrace, TokenKind::Comma)) add_kid(*call, std::move(body));
      subject = std::move(call);
    } else if (at(TokenKind::LBracket)) {
      subject = parse_subscripts(std::move(subject));
    } else if (at(TokenKind::Dot)) {
      SourcePos pos = advance().pos;
      NameDecl field = expect_identifier("a field name");
      NodePtr node = make(NodeKind::Field, pos);
      node->text = field.name;
      add_kid(*node, std::move(subject));
      subject = std::move(node);
    } else {
      return subject;
    }
  }
}

// e[i], e[i:j], e[i+:j], e[i-:j]; a list of them, e[a, b], applies each in turn.
NodePtr Parser::parse_subscripts(NodePtr subject) {
  SourcePos pos = advance().pos;
  NestingGuard guard(*this);
  // parse_sequence accepts an empty list silently, so e[] has to be refused before it runs.
  if (at(TokenKind::RBracket)) fail_expected("a subscript");
  parse_sequence(TokenKind::RBracket, TokenKind::Comma, [&] {
    // Unlike in parse_items, an item left out is an error here, as in e[a,].
    if (at(TokenKind::Comma) || at(TokenKind::RBracket)) fail_expected("a subscript");
    NodePtr first = parse_expr();
    NodePtr second;
    NodeKind kind = NodeKind::Subscript;
    if (accept(TokenKind::Colon)) kind = NodeKind::Section;
    else if (accept(TokenKind::PlusColon)) kind = NodeKind::SectionPlus;
    else if (accept(TokenKind::MinusColon)) kind = NodeKind::SectionMinus;
    if (kind != NodeKind::Subscript) second = parse_expr();
    // Each item wraps the result of the one before, so x[a, b] becomes the same tree shape as
    // x[a][b].
    NodePtr node = make(kind, pos);
    add_kid(*node, std::move(subject));
    add_kid(*node, std::move(first));
    if (second) add_kid(*node, std::move(second));
    subject = std::move(node);
  });
  // A failure while the subject was inside an unfinished node lost it; the
  // error is reported, so a placeholder will do.
  if (!subject) subject = make(NodeKind::Omitted, pos);
  return subject;
}

// Items of a bracketed list; an item left out is &null.
std::vector<NodePtr> Parser::parse_items(TokenKind close, TokenKind separator) {
  std::vector<NodePtr> items;
  parse_sequence(close, separator, [&] {
    // An immediate closing bracket never gets here, because parse_sequence returns first. The
    // bracket is met only after a separator, so (a,) has a second, omitted item.
    if (at(separator) || at(close))
      items.push_back(make(NodeKind::Omitted, cur().pos));
    else
      items.push_back(parse_expr());
  });
  return items;
}

NodePtr Parser::parse_bracketed(NodeKind kind, TokenKind close, TokenKind separator) {
  SourcePos pos = advance().pos;
  NestingGuard guard(*this);
  std::vector<NodePtr> items = parse_items(close, separator);
  // An empty () or {} still needs a value and gets one omitted item, while [] stays a list without
  // children.
  if (kind != NodeKind::ListCons && items.empty()) items.push_back(make(NodeKind::Omitted, pos));
  // Parentheses around a single expression only group, so the expression itself is returned. A
  // compound keeps its node even with one item.
  if (kind == NodeKind::Mutual && items.size() == 1) return std::move(items[0]);
  NodePtr node = make(kind, pos);
  for (NodePtr& item : items) add_kid(*node, std::move(item));
  return node;
}

// Names, literals and keywords share the advance at the end. Brackets and control structures
// consume their own first token and return directly. On failure nothing is consumed, so recovery
// still sees the offending token, which may be a closing bracket. The flag is only ever set to
// true, so the caller must start it at false.
NodePtr Parser::parse_primary(bool& is_control) {
  const Token& token = cur();
  NodePtr node;
  switch (token.kind) {
    case TokenKind::Identifier:
      node = make(NodeKind::Identifier, token.pos);
      node->text = token.text;
      break;
    case TokenKind::IntLiteral:
      node = make(NodeKind::IntLiteral, token.pos);
      node->int_value = token.number.integer;
      break;
    case TokenKind::RealLiteral:
      node = make(NodeKind::RealLiteral, token.pos);
      node->real_value = token.number.real;
      break;
    case TokenKind::StringLiteral:
    case TokenKind::CsetLiteral:
      node = make(token.kind == TokenKind::StringLiteral ? NodeKind::StringLiteral : NodeKind::CsetLiteral,
                  token.pos);
      node->text = token.text;
      break;
    case TokenKind::Keyword:
      node = make(NodeKind::Keyword, token.pos);
      node->text = token.text;
      node->keyword = find_keyword(token.text);
      break;
    case TokenKind::LParen:
      return parse_bracketed(NodeKind::Mutual, TokenKind::RParen, TokenKind::Comma);
    case TokenKind::LBrace:
      return parse_bracketed(NodeKind::Compound, TokenKind::RBrace, TokenKind::Semicolon);
    case TokenKind::LBracket:
      return parse_bracketed(NodeKind::ListCons, TokenKind::RBracket, TokenKind::Comma);
    case TokenKind::If: case TokenKind::While: case TokenKind::Until: case TokenKind::Every:
    case TokenKind::Repeat: case TokenKind::Case: case TokenKind::Break: case TokenKind::Next:
    case TokenKind::Return: case TokenKind::Suspend: case TokenKind::Fail: case TokenKind::Create:
      is_control = true;
      return parse_control(token.kind);
    default:
      fail_expected("an expression");
  }
  advance();
  return node;
}

// Control structures: each extends as far to the right as it can.
NodePtr Parser::parse_control(TokenKind kind) {
  SourcePos pos = advance().pos;
  // The guard holds until the whole structure is read, so each "else if" nests one level deeper.
  // With MAX_NESTING at 200, the 201st level is refused.
  NestingGuard guard(*this);
  auto with_optional_value = [&](NodeKind node_kind) {
    NodePtr node = make(node_kind, pos);
    // One token of lookahead decides whether a value follows, so "return;" gives a node without
    // children.
    if (can_start_expression(cur().kind)) add_kid(*node, parse_expr());
    return node;
  };
  // The node has the control expression as its first child and the "do" part, if present, as its
  // second.
  auto loop = [&](NodeKind node_kind) {
    NodePtr node = make(node_kind, pos);
    add_kid(*node, parse_expr());
    if (accept(TokenKind::Do)) add_kid(*node, parse_expr());
    return node;
  };
  switch (kind) {
    case TokenKind::If: {
      NodePtr node = make(NodeKind::If, pos);
      add_kid(*node, parse_expr());
      expect(TokenKind::Then);
      add_kid(*node, parse_expr());
      // The innermost open "if" meets the "else" first: in if a then if b then c else d, the d
      // belongs to the test of b.
      if (accept(TokenKind::Else)) add_kid(*node, parse_expr());
      return node;
    }
    case TokenKind::While: return loop(NodeKind::While);
    case TokenKind::Until: return loop(NodeKind::Until);
    case TokenKind::Every: return loop(NodeKind::Every);
    case TokenKind::Repeat: {
      NodePtr node = make(NodeKind::Repeat, pos);
      add_kid(*node, parse_expr());
      return node;
    }
    case TokenKind::Create: {
      NodePtr node = make(NodeKind::Create, pos);
      add_kid(*node, parse_expr());
      return node;
    }
    case TokenKind::Case: return parse_case(pos);
    case TokenKind::Break: return with_optional_value(NodeKind::Break);
    case TokenKind::Return: return with_optional_value(NodeKind::Return);
    case TokenKind::Suspend: return with_optional_value(NodeKind::Suspend);
    case TokenKind::Next: return make(NodeKind::Next, pos);
    // Fail is the one kind left among those that parse_primary passes on.
    default: return make(NodeKind::Fail, pos);
  }
}

// case e of { selector : e; ...; default : e }
NodePtr Parser::parse_case(const SourcePos& pos) {
  // The first child is the value examined, and the clauses follow in source order. A case clause
  // has two children, selector and result; a default clause has only the result.
  NodePtr node = make(NodeKind::Case, pos);
  add_kid(*node, parse_expr());
  expect(TokenKind::Of);
  expect(TokenKind::LBrace);
  bool has_default = false;
  parse_sequence(TokenKind::RBrace, TokenKind::Semicolon, [&] {
    // Empty clauses add nothing: { 1 : a; ; default : b; } yields two clauses.
    if (at(TokenKind::Semicolon) || at(TokenKind::RBrace)) return;
    NodePtr clause;
    if (at(TokenKind::Default)) {
      clause = make(NodeKind::DefaultClause, advance().pos);
      // Only reported, so the second default clause is still parsed and added, and errors inside
      // it are found too.
      if (has_default) report(clause->pos, "more than one default clause in case");
      has_default = true;
    } else {
      clause = make(NodeKind::CaseClause, cur().pos);
      add_kid(*clause, parse_expr());
    }
    expect(TokenKind::Colon);
    add_kid(*clause, parse_expr());
    add_kid(*node, std::move(clause));
  });
  return node;
}
