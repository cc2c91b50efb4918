// The pseudo-random generator behind ?x; its state is the value of &random.
#pragma once

inline constexpr unsigned RAND_MULT = 1103515245u;
inline constexpr unsigned RAND_INCR = 453816694u;
inline constexpr double RAND_SCALE = 4.65661286e-10;  // a little below 2^-31

// Advances &random to (&random * RAND_MULT + RAND_INCR) modulo 2^31 and
// returns it scaled into [0, 1).
double random_step();
