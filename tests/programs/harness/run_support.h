// What both test runners (icode programs and Nolt programs) share: the
// environment a test runs in and the display of differing output.
#pragma once

#include <string>
#include <utility>
#include <vector>

// This process's environment without the interpreter's own variables, plus
// the test's `extra` settings.
std::vector<std::string> test_environment(const std::vector<std::pair<std::string, std::string>>& extra);

// "WHAT differs" with both texts shown line by line, quoted with escapes, or
// the empty string when they are equal.
std::string compare_output(const std::string& what, const std::string& expected, const std::string& actual);
