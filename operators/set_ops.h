// Set difference, intersection and union, for --, ** and ++ when both
// operands (slots 1 and 2) are sets. Each builds a new set in slot 0 and
// returns a signal.
#pragma once

#include "interp/calling.h"

int set_difference(Addr args);
int set_intersection(Addr args);
int set_union(Addr args);
