// The fuzz input as a file that the readers open by name, though it has no
// name in any folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_input {

// The name of a file that holds the Size bytes at Data: the same file at
// every call, written anew. It lives in memory and is reached through
// /proc/self/fd, so that nothing another user planted in a shared folder is
// followed and nothing is left behind when the process ends. Aborts, which
// the fuzzer reports, when the system has no such file to give.
const std::string& as_file(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz_input
