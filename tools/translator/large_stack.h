// Running the translator on a machine stack of a known, ample size, so that
// the deepest trees the front end accepts never meet a small stack limit of
// the process (ulimit -s) or the larger frames of a sanitizer build.
#pragma once

#include <functional>

inline constexpr size_t TRANSLATION_STACK_SIZE = size_t{64} << 20;

// Runs `job` on a thread with a TRANSLATION_STACK_SIZE stack and waits for it;
// runs it directly when no such thread can be made.
void run_on_large_stack(const std::function<void()>& job);
