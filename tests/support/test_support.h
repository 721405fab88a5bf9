// Shared test helpers: files, golden comparisons and temporary folders.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/exceptions.h"

namespace test_support {

// "NAME message" of the exception that F raises, or "nothing raised".
template <class F>
std::string raised(F&& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return std::string(e.name()) + " " + e.message();
  }
  return "nothing raised";
}

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& contents);

// Length letters of ACGT from a small generator started at Seed: the same
// text on every machine, for inputs too long to keep as fixtures.
std::string pseudo_random_dna(std::size_t length, std::uint32_t seed);

std::filesystem::path fixture(const std::string& name);   // tests/fixtures/<name>
std::filesystem::path example(const std::string& name);   // examples/<name>

// Byte-for-byte comparison with tests/golden/<name>. With ZARN_UPDATE_GOLDEN=1
// in the environment the golden file is (re)written instead: check it by hand.
::testing::AssertionResult matches_golden(const std::string& actual, const std::string& name);

// A fresh folder (mode 0700), removed with everything in it at the end of
// the scope: in TMPDIR (else /tmp), or in Parent.
class Temp_Dir {
 public:
  Temp_Dir();
  explicit Temp_Dir(const std::filesystem::path& parent);
  ~Temp_Dir();
  Temp_Dir(const Temp_Dir&) = delete;
  Temp_Dir& operator=(const Temp_Dir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Removes the named paths (links themselves, not what they lead to) at the
// end of the scope: what a test leaves outside its folders, in /tmp.
struct Remove_Later {
  std::vector<std::string> paths;
  ~Remove_Later();
};

// Text with every Base, a name unique to one test folder, written "BASE".
std::string with_base_named(std::string text, const std::string& base);

// Whether Done became true within Seconds, asked every millisecond.
bool wait_until(const std::function<bool()>& done, int seconds);

// Text quoted for a POSIX shell, as one word.
std::string shell_quoted(const std::string& text);

// Where temporary folders may be made: TMPDIR first, as for any of them,
// then /tmp, /var/tmp and /dev/shm, for a folder that TMPDIR cannot give.
std::vector<std::filesystem::path> temp_parents();

// Why no program may run from Folder's file system; empty when one may.
std::string why_no_program_runs_in(const std::filesystem::path& folder);

}  // namespace test_support
