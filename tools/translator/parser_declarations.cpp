// Declarations: procedures with their bodies, records, globals and links.
#include "tools/translator/parser_internal.h"

// Each declaration is parsed under its own handler, so a syntax error that reaches this loop costs
// one declaration. ParsingAbandoned passes the inner handler and ends the file, leaving in program
// what was appended up to then.
void Parser::parse_declarations(Program& program) {
  try {
    while (!at(TokenKind::EndOfFile)) {
      size_t start = index_;
      try {
        switch (cur().kind) {
          case TokenKind::Procedure: parse_procedure(program); break;
          case TokenKind::Record: parse_record(program); break;
          case TokenKind::Global: parse_global(program); break;
          case TokenKind::Link: parse_link(program); break;
          case TokenKind::Semicolon: advance(); break;
          default: fail_expected("a declaration");
        }
      } catch (SyntaxError&) {
        // Each round has to move the cursor, because skip_to_declaration stays put when it already
        // stands on a declaration keyword.
        if (index_ == start) advance();
        skip_to_declaration();
      }
    }
  } catch (ParsingAbandoned&) {
  }
}

std::vector<NodePtr> Parser::parse_statements_to_end_of_file() {
  std::vector<NodePtr> body;
  try {
    while (!at(TokenKind::EndOfFile)) {
      // parse_statement_into would never consume such a token: parse_expr fails on it and
      // skip_statement stops in front of it. It is reported and stepped over here, or the loop
      // would not end.
      if (is_hard_sync(cur().kind)) {
        try {
          fail_expected("an expression");
        } catch (SyntaxError&) {
          advance();
        }
        continue;
      }
      parse_statement_into(body);
    }
  } catch (ParsingAbandoned&) {
  }
  return body;
}

// One expression of a sequence and the semicolon after it; empty expressions
// are skipped. After an error, parsing goes on after the next semicolon.
void Parser::parse_statement_into(std::vector<NodePtr>& body) {
  if (accept(TokenKind::Semicolon)) return;
  try {
    NodePtr statement = parse_expr();
    // A token such as "end" closes the expression without a semicolon, as in x := 1 end. With
    // anything else in the way the expression just read is dropped, since it is stored only after
    // this check.
    if (!at(TokenKind::Semicolon) && !is_hard_sync(cur().kind)) fail_expected("\";\"");
    accept(TokenKind::Semicolon);
    body.push_back(std::move(statement));
  } catch (SyntaxError&) {
    skip_statement();
  }
}

// The procedure is stored only once its body is read. An error in the header that the parameter
// list cannot absorb goes up to parse_declarations, and the procedure is lost; syntax errors in
// the body are handled by parse_body.
void Parser::parse_procedure(Program& program) {
  advance();
  ProcedureDecl proc;
  proc.name = expect_identifier("a procedure name");
  expect(TokenKind::LParen);
  parse_parameters(proc);
  accept(TokenKind::Semicolon);
  parse_body(proc);
  program.procedures.push_back(std::move(proc));
}

void Parser::parse_parameters(ProcedureDecl& proc) {
  parse_sequence(TokenKind::RParen, TokenKind::Comma, [&] {
    // Reported without throwing, so the list goes on: f(a[], b) gives an error at b, yet b is
    // still added and its uses in the body find a declaration.
    if (proc.variadic) report(cur().pos, "syntax error: a parameter NAME[] must be the last one");
    proc.params.push_back(expect_identifier("a parameter name"));
    if (accept(TokenKind::LBracket)) {
      expect(TokenKind::RBracket);
      proc.variadic = true;
    }
  });
}

// Declarations of locals and statics, an optional initial clause, then the
// expressions up to "end". Clauses out of place are reported and kept, so
// that the names they declare do not cause further errors.
void Parser::parse_body(ProcedureDecl& proc) {
  // The stage only moves forward. A local or static after the initial clause is therefore out of
  // place even before the first expression.
  enum Stage { Declarations, AfterInitial, Expressions } stage = Declarations;
  for (;;) {
    TokenKind kind = cur().kind;
    if (kind == TokenKind::End) {
      proc.end_pos = advance().pos;
      return;
    }
    // The token is left for parse_declarations, which starts the next declaration from it.
    // Returning normally keeps the unfinished procedure in the program.
    if (kind == TokenKind::EndOfFile || is_declaration_start(kind)) {
      proc.end_pos = cur().pos;
      report(cur().pos, "syntax error: missing \"end\" of procedure " + proc.name.name);
      return;
    }
    try {
      if (kind == TokenKind::Local || kind == TokenKind::Static) {
        if (stage != Declarations)
          report(cur().pos, "syntax error: \"" + std::string(token_spelling(kind)) +
                                "\" declarations must come first in a procedure body");
        parse_variable_declaration(kind == TokenKind::Local ? proc.locals : proc.statics);
        continue;
      }
      if (kind == TokenKind::Initial) {
        SourcePos pos = advance().pos;
        if (stage != Declarations)
          report(pos, "syntax error: \"initial\" must come before the expressions, once");
        NodePtr expression = parse_expr();
        expect_declaration_end();
        // An initial clause that is out of place or repeated is parsed just to get past it; its
        // expression is dropped and the first valid one stays.
        if (stage == Declarations) proc.initial = std::move(expression);
        if (stage == Declarations) stage = AfterInitial;
        continue;
      }
    } catch (SyntaxError&) {
      skip_statement();
      continue;
    }
    // A stray semicolon does not count as an expression, so declarations may still follow it.
    if (kind != TokenKind::Semicolon) stage = Expressions;
    parse_statement_into(proc.body);
  }
}

void Parser::parse_variable_declaration(std::vector<NameDecl>& into) {
  // The wording depends on the keyword under the cursor, so it must be chosen before advance.
  const char* what = at(TokenKind::Local) ? "a local name" : "a static name";
  advance();
  parse_name_list(into, what);
  expect_declaration_end();
}

// Names are stored as they are read. In a, b, 5 the error comes at 5, and a and b stay declared.
void Parser::parse_name_list(std::vector<NameDecl>& into, const char* what) {
  do {
    into.push_back(expect_identifier(what));
  } while (accept(TokenKind::Comma));
}

// A declaration ends with a semicolon or at the end of its line.
void Parser::expect_declaration_end() {
  // A token that starts a new line, "end" or the end of the file is only looked at, not consumed,
  // because it belongs to what follows.
  if (accept(TokenKind::Semicolon) || cur().first_on_line || at(TokenKind::End) ||
      at(TokenKind::EndOfFile))
    return;
  fail_expected("\";\" or end of line");
}

void Parser::parse_record(Program& program) {
  advance();
  RecordDecl record;
  record.name = expect_identifier("a record name");
  expect(TokenKind::LParen);
  // A bad field name costs that field alone, as parse_sequence resumes at the next comma.
  parse_sequence(TokenKind::RParen, TokenKind::Comma,
                 [&] { record.fields.push_back(expect_identifier("a field name")); });
  expect_declaration_end();
  program.records.push_back(std::move(record));
}

void Parser::parse_global(Program& program) {
  advance();
  parse_name_list(program.globals, "a global name");
  expect_declaration_end();
}

// link NAME, "name", ...
void Parser::parse_link(Program& program) {
  advance();
  do {
    // A bare name and a quoted one are both accepted and stored by their token text.
    if (!at(TokenKind::Identifier) && !at(TokenKind::StringLiteral)) fail_expected("a file name");
    const Token& token = advance();
    program.links.push_back({{token.text, token.pos}, ""});
  } while (accept(TokenKind::Comma));
  expect_declaration_end();
}

// The parser keeps references to these arguments, so it must not outlive the call; here it is a
// temporary.
void parse_file(const std::vector<Token>& tokens, const std::string& file_name, Program& program,
                Diagnostics& diagnostics) {
  Parser(tokens, file_name, diagnostics).parse_declarations(program);
}

std::vector<NodePtr> parse_expression_sequence(const std::vector<Token>& tokens,
                                               const std::string& file_name,
                                               Diagnostics& diagnostics) {
  return Parser(tokens, file_name, diagnostics).parse_statements_to_end_of_file();
}
