// The real zarn binary stopped by a signal while it runs (Ctrl-C, a time
// limit, a scheduler's kill, a hang-up), and its standard output on a
// terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runs.h"
#include "test_support.h"

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

namespace {

std::size_t lines_in(const std::string& text) { return std::size_t(std::count(text.begin(), text.end(), '\n')); }

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Two DNA sequences of 2000 bases and a positions file of Couples couples
// over most of their length: a few milliseconds each.
void lay_out_dna_couples(const test_support::Temp_Dir& dir, std::size_t couples) {
  test_support::write_file(dir / "a.fa", ">a\n" + test_support::pseudo_random_dna(2000, 11) + "\n");
  test_support::write_file(dir / "b.fa", ">b\n" + test_support::pseudo_random_dna(2000, 12) + "\n");
  test_support::write_file(dir / "seqs.lst", "a.fa\nb.fa\n");
  std::string positions;
  for (std::size_t i = 0; i < couples; ++i) {
    positions += "a W 1 " + std::to_string(2000 - i % 50) + " b W 1 " + std::to_string(2000 - i % 7) + "\n";
  }
  test_support::write_file(dir / "many.pos", positions);
}

const Arguments dna_list_run = {"-LIST", "seqs.lst", "-POSITIONS", "many.pos", "-RESULTS", "-SUMMARY"};

}  // namespace

// Stopped after some couples, the run ends by the signal (the shell sees
// 128 + its number), and standard output, the summary file and the results
// file hold exactly the couples finished before it: what the same run of
// those couples alone writes.
TEST(ZarnStoppedRun, EveryFinishedCoupleIsWholeInEachOutput) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    test_support::Temp_Dir dir;
    lay_out_dna_couples(dir, 1000);
    test_support::Started_Program zarn(ZARN_BINARY, dna_list_run, dir.path(), {.output_file = dir / "out.txt"});
    // The results file goes out in large writes: once one is there, couples are done.
    const fs::path results = dir / "many.aln";
    ASSERT_TRUE(test_support::wait_until([&] { return fs::exists(results) && fs::file_size(results) > 0; }, 120));
    zarn.send(signal);
    EXPECT_EQ(zarn.wait(120), -signal);
    EXPECT_EQ(zarn.error(), "");

    const std::string out = test_support::read_file(dir / "out.txt");
    const std::size_t finished = lines_in(out);
    ASSERT_GE(finished, 1u);
    test_support::Temp_Dir alone;
    lay_out_dna_couples(alone, finished);
    const test_support::Run_Result expected = test_support::run(ZARN_BINARY, dna_list_run, alone.path());
    ASSERT_EQ(expected.status, 0);
    EXPECT_EQ(out, expected.out);
    EXPECT_EQ(test_support::read_file(dir / "many.sim"), test_support::read_file(alone / "many.sim"));
    EXPECT_TRUE(test_support::read_file(results) == test_support::read_file(alone / "many.aln"))
        << count_of(test_support::read_file(results), "Sequence Alignment of:") << " reports for " << finished
        << " couples";
  }
}

// On a terminal each summary line shows as soon as its couple is done; a
// stop in the middle of a couple that would take minutes ends the run at
// once, and the couples before it stay whole in the files.
TEST(ZarnStoppedRun, OnATerminalEachLineShowsWhenDoneAndAStopIsPrompt) {
  test_support::Temp_Dir dir;
  auto protein = [](std::size_t length, std::uint32_t seed) {
    std::string residues;
    for (std::uint32_t x = seed; residues.size() < length;) {
      x = x * 1103515245u + 12345u;
      residues += "ACDEFGHIKLMNPQRSTVWY"[(x >> 16) % 20];
    }
    return residues;
  };
  test_support::write_file(dir / "p.fa", ">p\n" + protein(1500, 3) + "\n");
  test_support::write_file(dir / "q.fa", ">q\n" + protein(1500, 4) + "\n");
  test_support::write_file(dir / "seqs.lst", "p.fa\nq.fa\n");
  // Two couples of a few residues, then one of 1500 against 1500 with a
  // million shuffle rounds.
  test_support::write_file(dir / "couples.pos", "p W 1 12 q W 1 12\np W 5 16 q W 5 16\np W 1 1500 q W 1 1500\n");
  const Arguments arguments = {"-LIST",  "seqs.lst", "-POSITIONS", "couples.pos", "-LOCAL",
                               "-RND",   "1000000",  "-RESULTS",   "-SUMMARY"};
  test_support::Terminal terminal;
  test_support::Started_Program zarn(ZARN_BINARY, arguments, dir.path(), {.output = terminal.far_end()});
  terminal.close_far_end();
  ASSERT_TRUE(terminal.read_lines(2, 120)) << "shown: «" << terminal.text() << "»";
  zarn.send(SIGINT);
  terminal.read_to_end(60);
  EXPECT_EQ(zarn.wait(60), -SIGINT);
  EXPECT_EQ(zarn.error(), "");
  EXPECT_EQ(lines_in(terminal.text()), 2u);
  EXPECT_EQ(test_support::read_file(dir / "couples.sim"), terminal.text());
  const std::string results = test_support::read_file(dir / "couples.aln");
  EXPECT_EQ(count_of(results, "Sequence Alignment of:"), 2u);
  EXPECT_EQ(results.back(), '\n');
}

// Started with the stop signals ignored (nohup, a shell's background job),
// the run keeps ignoring them and goes to its end.
TEST(ZarnStoppedRun, SignalsIgnoredAtTheStartStayIgnored) {
  test_support::Temp_Dir dir;
  lay_out_dna_couples(dir, 60);
  test_support::Started_Program zarn(ZARN_BINARY, dna_list_run, dir.path(),
                                     {.output_file = dir / "out.txt", .ignored_signals = {SIGHUP, SIGINT}});
  const fs::path results = dir / "many.aln";
  ASSERT_TRUE(test_support::wait_until([&] { return fs::exists(results) && fs::file_size(results) > 0; }, 120));
  zarn.send(SIGHUP);
  zarn.send(SIGINT);
  EXPECT_EQ(zarn.wait(120), 0);
  EXPECT_EQ(lines_in(test_support::read_file(dir / "out.txt")), 60u);
  EXPECT_EQ(lines_in(test_support::read_file(dir / "many.sim")), 60u);
  EXPECT_EQ(count_of(test_support::read_file(results), "Sequence Alignment of:"), 60u);
}
