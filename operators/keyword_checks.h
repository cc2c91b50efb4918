// The assignment checks of the keyword variables &pos, &subject, &random,
// &trace and &error (declared with the operators in operators/operators.h).
#pragma once

// Points each keyword block's assign_check at its routine and makes the
// keywords' static texts. Start-up calls it after the static data has been
// built.
void init_keyword_checks();
