// The code generator on the deepest trees the front end accepts runs in a
// small machine stack: it recurses once per tree level with small frames.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "runtime/sanitizer.h"
#include "tools/translator/codegen.h"
#include "tools/translator/frontend.h"

namespace {

// Frames are several times larger under AddressSanitizer (without
// optimisation, one compiler's more than the other's).
#ifdef NOLT_HAVE_ASAN
constexpr size_t STACK_SIZE = 4 * 1024 * 1024;
#else
constexpr size_t STACK_SIZE = 1024 * 1024;
#endif

struct Job {
  const Program* program;
  size_t instructions = 0;
};

void* generate_all(void* argument) {
  Job* job = static_cast<Job*>(argument);
  CodeGenerator generator(*job->program);
  for (const ProcedureDecl& proc : job->program->procedures) job->instructions += generator.generate(proc).items.size();
  return nullptr;
}

// Generates the program's code on a thread with a STACK_SIZE stack.
size_t generate_in_small_stack(const Program& program) {
  Job job{&program};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, STACK_SIZE);
  pthread_t thread;
  EXPECT_EQ(pthread_create(&thread, &attributes, generate_all, &job), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return job.instructions;
}

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(DeepTrees, GenerateInASmallStack) {
  const std::string body[] = {
      "1" + repeated(" + 1", 995),                                  // a left-leaning chain
      "x" + repeated(" := x", 995),                                  // a right-leaning chain
      repeated("-", 990) + "1",                                       // prefix operators
      repeated("if 1 then ", 190) + "2",                              // control structures
      repeated("[", 190) + "3" + repeated("]", 190),                  // brackets
      repeated("every ", 95) + repeated("1 | ", 5) + "break",         // loops with break
  };
  for (const std::string& b : body) {
    FrontendResult r = parse_program_text("deep.nlt", "procedure main()\n  local x\n  " + b + "\nend\n");
    ASSERT_TRUE(r.ok()) << r.diagnostics.to_text().substr(0, 200);
    EXPECT_GT(generate_in_small_stack(r.program), 190u) << b.substr(0, 40);
  }
}

}  // namespace
