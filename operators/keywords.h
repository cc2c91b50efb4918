// Keywords: the routine behind the keyword instruction (keyword_routine,
// declared with the operators) and the static texts it produces.
#pragma once

// Makes the static texts of &version and &features in the static area. Runs
// with the other keyword set-up, after the static data has been built.
void init_keyword_texts();
