// Both programs with a standard output that fails: a full device, the
// file-size limit, a reader gone. A failure report that standard output
// cannot take goes to standard error and the run fails; a standard output
// that loses text for another reason than a reader gone is itself such a
// failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_runs.h"
#include "test_support.h"

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

namespace {

constexpr std::int64_t size_limit = 4096;

enum class Output { file_under_limit, full_device, closed_pipe };

struct Case {
  const char* program;
  const char* name;  // as the transcript calls it
  Arguments arguments;
  Output output;
  // The outputs the run must write as with a standard output that works.
  std::vector<std::string> kept_files = {};
};

// Inputs: the example sequences, 600 couples of 40 bases (a summary line
// each, a small report each), and a sequence of 5000 bases.
void lay_out_inputs(const test_support::Temp_Dir& dir) {
  for (const char* name : {"dna_1.fa", "dna_2.fa"}) fs::copy_file(test_support::example(name), dir / name);
  fs::copy_file(test_support::fixture("brakto/small26.fa"), dir / "small26.fa");
  test_support::write_file(dir / "seqs.lst", "dna_1.fa\ndna_2.fa\n");
  std::string couples;
  for (int i = 1; i <= 600; ++i) {
    const std::string range = " W " + std::to_string(i % 150 + 1) + " " + std::to_string(i % 150 + 40);
    couples += "dna_1" + range + " dna_2" + range + "\n";
  }
  test_support::write_file(dir / "many.pos", couples);
  test_support::write_file(dir / "long.fa", ">long\n" + test_support::pseudo_random_dna(5000, 9) + "\n");
}

std::string described(const Case& c) {
  std::string text = std::string("== ") + c.name;
  for (const std::string& a : c.arguments) text += " " + a;
  switch (c.output) {
    case Output::file_under_limit: return text + " > out.txt, files limited to " + std::to_string(size_limit) + " bytes";
    case Output::full_device: return text + " > /dev/full";
    case Output::closed_pipe: return text + " | (a reader gone)";
  }
  return text;
}

}  // namespace

TEST(LostStandardOutput, TheFailureIsToldOnStandardError) {
  const Case cases[] = {
      // The results file and standard output on one full device, as under
      // ulimit -f: the report of the first and the loss of the second.
      {ZARN_BINARY, "zarn", {"-LIST", "seqs.lst", "-POSITIONS", "many.pos", "-RESULTS", "-SUMMARY"},
       Output::file_under_limit},
      {ZARN_BINARY, "zarn", {"-S1", "missing.fa", "-S2", "dna_2.fa"}, Output::full_device},
      {ZARN_BINARY, "zarn", {"-S1", "missing.fa", "-S2", "dna_2.fa"}, Output::closed_pipe},
      {ZARN_BINARY, "zarn", {"-NO_SUCH_OPTION"}, Output::full_device},
      // Standard output alone fails: the file is still written whole.
      {BRAKTO_BINARY, "brakto", {"-M", "2000", "-S", "1", "small26.fa"}, Output::file_under_limit,
       {"small26.frgseq"}},
      {BRAKTO_BINARY, "brakto", {"-M", "2000", "-S", "1", "long.fa"}, Output::file_under_limit},
      {BRAKTO_BINARY, "brakto", {"missing.fa"}, Output::closed_pipe},
  };
  std::string transcript;
  for (const Case& c : cases) {
    SCOPED_TRACE(described(c));
    test_support::Temp_Dir working;
    lay_out_inputs(working);
    const test_support::Run_Result works = test_support::run(c.program, c.arguments, working.path());
    ASSERT_EQ(works.status, 0);
    ASSERT_EQ(works.err, "");

    test_support::Temp_Dir failing;
    lay_out_inputs(failing);
    test_support::Run_Options failing_output{.timeout_seconds = 120};
    switch (c.output) {
      case Output::file_under_limit:
        failing_output.output_file = failing / "out.txt";
        failing_output.file_size_limit = size_limit;
        break;
      case Output::full_device: failing_output.output_to = test_support::Output_To::full_device; break;
      case Output::closed_pipe: failing_output.output_to = test_support::Output_To::closed_pipe; break;
    }
    const test_support::Run_Result result = test_support::run(c.program, c.arguments, failing.path(), failing_output);
    if (c.output == Output::file_under_limit) {
      // Standard output holds what it could take.
      const std::string out = test_support::read_file(failing / "out.txt");
      EXPECT_EQ(out.size(), std::size_t(size_limit));
      EXPECT_EQ(works.out.compare(0, out.size(), out), 0);
    }
    EXPECT_EQ(result.status, 1);
    for (const std::string& name : c.kept_files) {
      EXPECT_EQ(test_support::read_file(failing / name), test_support::read_file(working / name)) << name;
    }
    transcript += described(c) + "\nstatus " + std::to_string(result.status) + ", standard error:\n" + result.err;
  }
  EXPECT_TRUE(test_support::matches_golden(transcript, "start_up/lost_standard_output.txt"));
}
