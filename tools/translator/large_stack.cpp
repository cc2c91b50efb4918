/*
 * Runs a job on a thread with a larger stack and waits for it, falling back to the caller's own
 * stack.
 */
#include "tools/translator/large_stack.h"

#include <pthread.h>

namespace {
void* run_job(void* job) {
  (*static_cast<const std::function<void()>*>(job))();
  return nullptr;
}
}  // namespace

// The thread gets only a pointer to job, which stays valid because the join comes before the
// return.
void run_on_large_stack(const std::function<void()>& job) {
  pthread_attr_t attributes;
  pthread_t thread;
  bool started = pthread_attr_init(&attributes) == 0 &&
                 pthread_attr_setstacksize(&attributes, TRANSLATION_STACK_SIZE) == 0 &&
                 pthread_create(&thread, &attributes, run_job, const_cast<std::function<void()>*>(&job)) == 0;
  pthread_attr_destroy(&attributes);
  if (started)
    pthread_join(thread, nullptr);
  else
    job();
}
