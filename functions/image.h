// The built-in function image(x): the full image of x as a new string.
#pragma once

#include "runtime/arena.h"

int fn_image(Addr args);
