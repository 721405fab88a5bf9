// A UTF-8 byte-order mark (EF BB BF), which Windows editors put at the start
// of the files they save: no part of the text of any file the programs read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_io.h"
#include "program_runs.h"
#include "sequence_io.h"
#include "test_support.h"

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;
using sequence_specifications::Sequence_Format;
using sequence_specifications::Sequence_Model;

namespace {

const std::string mark = "\xEF\xBB\xBF";

std::vector<std::string> lines_of(platform::Input_File& file) {
  std::vector<std::string> lines;
  while (!file.end_of_file()) lines.push_back(file.get_line());
  return lines;
}

// Copies of the fixtures in tests/fixtures/bom, with the mark (Marked) and
// without it (Plain).
struct Twins {
  test_support::Temp_Dir marked;
  test_support::Temp_Dir plain;
  explicit Twins(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      const std::string text = test_support::read_file(test_support::fixture("bom/" + name));
      EXPECT_EQ(text.compare(0, mark.size(), mark), 0) << name;
      test_support::write_file(marked / name, text);
      test_support::write_file(plain / name, text.substr(mark.size()));
    }
  }
};

}  // namespace

// Only three bytes at the very start that make the whole mark are passed
// over; a file that holds nothing else reads as empty.
TEST(ByteOrderMark, PassedOverAtTheVeryStartOnly) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {mark, {}},
      {mark + ">s\nAC\n", {">s", "AC"}},
      {mark + "\n\n", {"", ""}},
      {mark + "\r\nAC", {"", "AC"}},
      {mark + mark + "x\n", {mark + "x"}},
      {"\xEF\xBB" "x\n", {"\xEF\xBB" "x"}},
      {"\xEF\xBB", {"\xEF\xBB"}},
      {"x" + mark + "\n", {"x" + mark}},
  };
  test_support::Temp_Dir dir;
  for (const Case& c : cases) {
    test_support::write_file(dir / "text", c.text);
    platform::Input_File file;
    file.open((dir / "text").string());
    EXPECT_EQ(lines_of(file), c.lines) << testing::PrintToString(c.text);
  }
}

// The mark split over several reads of a pipe is still the mark.
TEST(ByteOrderMark, SplitOverReads) {
  // Standard input is the pipe for the time of the test; it may have been closed.
  const int saved_input = ::dup(0);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  platform::standard_input().close();
  if (pipe_ends[0] != 0) {
    ::dup2(pipe_ends[0], 0);
    ::close(pipe_ends[0]);
  }
  std::thread writer([writing = pipe_ends[1]] {
    static const std::string pieces[] = {"\xEF", "\xBB", "\xBF" "AC\n"};
    for (const std::string& piece : pieces) {
      EXPECT_EQ(::write(writing, piece.data(), piece.size()), ssize_t(piece.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(writing);
  });
  platform::Input_File& input = platform::standard_input();
  EXPECT_EQ(lines_of(input), std::vector<std::string>{"AC"});
  writer.join();
  input.close();
  if (saved_input >= 0) {
    ::dup2(saved_input, 0);
    ::close(saved_input);
  } else {
    ::close(0);
  }
}

// Format and type are detected on the text after the mark: each sequence
// file reads as its twin without one.
TEST(ByteOrderMark, SequenceFilesReadAsTheirTwins) {
  const Twins files({"dna_1.fa", "dna_1.gcg", "dna_2.gb"});
  for (const char* name : {"dna_1.fa", "dna_1.gcg", "dna_2.gb"}) {
    sequence_specifications::basic::SEQUENCE_DATA marked;
    sequence_specifications::basic::SEQUENCE_DATA plain;
    sequence_io::Read_Sequence((files.marked / name).string(), marked, Sequence_Model::NO, Sequence_Format::UNKNOWN,
                               true);
    sequence_io::Read_Sequence((files.plain / name).string(), plain, Sequence_Model::NO, Sequence_Format::UNKNOWN,
                               true);
    EXPECT_EQ(marked.Model, plain.Model) << name;
    EXPECT_EQ(marked.Format, plain.Format) << name;
    EXPECT_EQ(marked.Length, plain.Length) << name;
    EXPECT_EQ(marked.Text.view(), plain.Text.view()) << name;
  }
  sequence_specifications::basic::SEQUENCE_DATA fasta;
  sequence_io::Read_Sequence((files.marked / "dna_1.fa").string(), fasta, Sequence_Model::NO,
                             Sequence_Format::UNKNOWN, true);
  EXPECT_EQ(fasta.Length, 360);
  // Nothing but the mark: as an empty file, no format can be told.
  EXPECT_EQ(test_support::raised([] {
              sequence_specifications::basic::SEQUENCE_DATA nothing;
              sequence_io::Read_Sequence(test_support::fixture("bom/only_mark.fa").string(), nothing,
                                         Sequence_Model::NO, Sequence_Format::UNKNOWN, true);
            }),
            "SEQUENCE_SPECIFICATIONS.INVALID_SEQUENCE_FORMAT sequence_io:734");
}

// zarn reads every kind of text file with a mark as its twin: sequence
// files in the three text formats (detected, with no -F or -T), the list,
// the positions and the score-matrix file.
TEST(ByteOrderMark, ZarnReadsEachTextFileAsItsTwin) {
  const Twins files({"dna_1.fa", "dna_1.gcg", "dna_2.gb", "dna.mat", "sequences.list", "couples.pos"});
  const Arguments runs[] = {
      {"-LIST", "sequences.list", "-POSITIONS", "couples.pos", "-SCORE_MATRIX", "dna.mat", "-RESULTS", "-SUMMARY"},
      {"-VERBOSE", "-S1", "dna_1.gcg", "-S2", "dna_2.gb", "-LOCAL"},
      {"-S1", "dna_1.fa", "-S2", "dna_2.gb", "-SCORE_MATRIX", "dna.mat"},
  };
  for (const Arguments& arguments : runs) {
    const test_support::Run_Result marked = test_support::run(ZARN_BINARY, arguments, files.marked.path());
    const test_support::Run_Result plain = test_support::run(ZARN_BINARY, arguments, files.plain.path());
    EXPECT_EQ(marked.status, 0);
    EXPECT_EQ(marked.out, plain.out) << testing::PrintToString(arguments);
  }
  const std::string summaries = test_support::read_file(files.plain / "couples.sim");
  EXPECT_EQ(std::count(summaries.begin(), summaries.end(), '\n'), 3);
  EXPECT_EQ(test_support::read_file(files.marked / "couples.sim"), summaries);
  EXPECT_TRUE(test_support::read_file(files.marked / "couples.aln") ==
              test_support::read_file(files.plain / "couples.aln"));
  // The FASTA file holds 360 bases, read from a file or through a pipe.
  const test_support::Run_Result fasta =
      test_support::run(ZARN_BINARY, {"-S1", "dna_1.fa", "-S2", "dna_1.fa"}, files.marked.path());
  EXPECT_EQ(fasta.out.substr(0, 41), "dna_1           W           1         360");
  const std::string marked_fasta = test_support::read_file(files.marked / "dna_1.fa");
  const test_support::Run_Result piped =
      test_support::run(ZARN_BINARY, {"-S1", "/dev/stdin", "-S2", "dna_1.fa"}, files.marked.path(),
                        test_support::Output_To::collected, &marked_fasta);
  EXPECT_EQ(piped.out.substr(0, 41), "stdin           W           1         360");
}

TEST(ByteOrderMark, BraktoReadsTheSequenceAsItsTwin) {
  const Twins files({"dna_1.fa", "dna_1.gcg"});
  for (const Arguments& arguments : {Arguments{"dna_1.fa"}, Arguments{"-F", "GCG", "-L", "50", "dna_1.gcg"}}) {
    const test_support::Run_Result marked = test_support::run(BRAKTO_BINARY, arguments, files.marked.path());
    const test_support::Run_Result plain = test_support::run(BRAKTO_BINARY, arguments, files.plain.path());
    EXPECT_EQ(marked.status, 0);
    EXPECT_EQ(marked.out, plain.out) << arguments.back();
    EXPECT_EQ(test_support::read_file(files.marked / "dna_1.frgseq"),
              test_support::read_file(files.plain / "dna_1.frgseq"));
  }
  const test_support::Run_Result fasta = test_support::run(BRAKTO_BINARY, {"dna_1.fa"}, files.marked.path());
  EXPECT_NE(fasta.out.find("La longueur de la sequence est 360\n"), std::string::npos) << fasta.out;
}
