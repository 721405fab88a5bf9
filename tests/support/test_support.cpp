/*
 * Helpers shared by the tests: whole-file reads and writes that throw std::runtime_error when a
 * file cannot be opened, a repeatable residue generator, paths under the build's fixture, source
 * and golden folders, and a golden comparison that reports the first differing byte. Temp_Dir and
 * Remove_Later clean up in their destructors and pass an error_code to remove_all, so a failed
 * removal never throws out of a test's scope.
 */
#include "test_support.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace test_support {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out << contents;
}

std::string pseudo_random_dna(std::size_t length, std::uint32_t seed) {
  std::string residues;
  residues.reserve(length);
  for (std::uint32_t x = seed; residues.size() < length;) {
    // Each step advances the state; x >> 30 keeps its top two bits, an index 0 to 3 into ACGT, so
    // a given Seed and Length give the same text on each call.
    x = x * 1103515245u + 12345u;
    residues += "ACGT"[x >> 30];
  }
  return residues;
}

std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(ZARN_FIXTURE_DIR) / name;
}

std::filesystem::path example(const std::string& name) {
  return std::filesystem::path(ZARN_SOURCE_DIR) / "examples" / name;
}

::testing::AssertionResult matches_golden(const std::string& actual, const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(ZARN_GOLDEN_DIR) / name;
  const char* update = std::getenv("ZARN_UPDATE_GOLDEN");
  // Only the exact value 1 rewrites the file; any other value, or none, compares.
  if (update && std::string(update) == "1") {
    std::filesystem::create_directories(path.parent_path());
    write_file(path, actual);
    return ::testing::AssertionSuccess() << "golden file written: " << path;
  }
  if (!std::filesystem::exists(path)) {
    return ::testing::AssertionFailure() << "no golden file " << path;
  }
  const std::string expected = read_file(path);
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::size_t line = 1;
  for (std::size_t i = 0; i < at; ++i) line += expected[i] == '\n';
  return ::testing::AssertionFailure()
         << "differs from " << path << " at byte " << at << " (line " << line << ")\n"
         << "--- expected ---\n" << expected << "\n--- actual ---\n" << actual;
}

Temp_Dir::Temp_Dir() : Temp_Dir(std::filesystem::temp_directory_path()) {}

Temp_Dir::Temp_Dir(const std::filesystem::path& parent) {
  std::string pattern = (parent / "zarn-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, in pattern's writable buffer, and makes the folder with
  // mode 0700.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed in " + parent.string());
  path_ = pattern;
}

Temp_Dir::~Temp_Dir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

Remove_Later::~Remove_Later() {
  std::error_code ignored;
  for (const std::string& p : paths) std::filesystem::remove_all(p, ignored);
}

std::string with_base_named(std::string text, const std::string& base) {
  // Each pass searches from the start again, so every occurrence is replaced.
  for (std::size_t at; (at = text.find(base)) != std::string::npos;) text.replace(at, base.size(), "BASE");
  return text;
}

std::vector<std::filesystem::path> temp_parents() {
  std::vector<std::filesystem::path> parents;
  std::error_code failed;
  const std::filesystem::path tmpdir = std::filesystem::temp_directory_path(failed);
  if (!failed) parents.push_back(tmpdir);
  for (const char* other : {"/tmp", "/var/tmp", "/dev/shm"}) {
    // A fixed folder already in the list is skipped, so with TMPDIR=/tmp the result is /tmp,
    // /var/tmp, /dev/shm, each once.
    if (std::find(parents.begin(), parents.end(), other) == parents.end()) parents.emplace_back(other);
  }
  return parents;
}

std::string why_no_program_runs_in(const std::filesystem::path& folder) {
  struct statvfs about {};
  // A failed statvfs returns its error text, which is not empty, so it also counts as a reason.
  if (::statvfs(folder.c_str(), &about) != 0) return std::strerror(errno);
  return (about.f_flag & ST_NOEXEC) != 0 ? "mounted noexec" : "";
}

bool wait_until(const std::function<bool()>& done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    // The deadline is looked at only after done fails, so with Seconds 0 done is asked exactly
    // once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  // A quote ends the quoting, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace test_support
