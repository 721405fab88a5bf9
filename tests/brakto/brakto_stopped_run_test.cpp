// The real brakto binary stopped by a signal while it writes its windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "program_runs.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t sequence_length = 8000000;
constexpr std::int64_t window_length = 500000;

std::string eight_digits(std::int64_t value) {
  std::string text = std::to_string(value);
  return std::string(8 - text.size(), '0') + text;
}

}  // namespace

// Stopped while it writes its windows, brakto ends by the signal; its
// standard output (a terminal here) holds whole lines, every window whose
// "Build" line came before the last one is whole, and the window in progress
// is whole or not there at all: a fragment file cut short would read as a
// shorter sequence.
TEST(BraktoStoppedRun, FinishedWindowsStayAndTheOneInProgressGoes) {
  const std::string residues = test_support::pseudo_random_dna(std::size_t(sequence_length), 5);
  std::string lines_expected = "Reading: big.fa\nLa longueur de la sequence est " + std::to_string(sequence_length) + "\n";
  for (std::int64_t start = 1; start <= sequence_length; start += window_length) {
    lines_expected += "Build big_" + eight_digits(start) + " from " + std::to_string(start) + " to " +
                      std::to_string(start + window_length - 1) + "\n";
  }
  auto window_file = [&](std::int64_t start) {
    std::string text = "> big_" + eight_digits(start) + "\n";
    for (std::int64_t i = start; i < start + window_length; ++i) (text += residues[std::size_t(i - 1)]) += '\n';
    return text;
  };
  std::string file = ">big\n";
  for (std::size_t at = 0; at < residues.size(); at += 60) file += residues.substr(at, 60) + "\n";

  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    test_support::Temp_Dir dir;
    test_support::write_file(dir / "big.fa", file);
    test_support::Terminal terminal;
    test_support::Started_Program brakto(BRAKTO_BINARY, {"-L", "1", "-IN", std::to_string(window_length), "0", "big.fa"},
                                         dir.path(), {.output = terminal.far_end()});
    terminal.close_far_end();
    // The command, the reading, the length and two windows begun.
    ASSERT_TRUE(terminal.read_lines(5, 120)) << terminal.text();
    brakto.send(signal);
    terminal.read_to_end(60);
    EXPECT_EQ(brakto.wait(60), -signal);
    EXPECT_EQ(brakto.error(), "");

    const std::string shown = terminal.text().substr(terminal.text().find('\n') + 1);
    ASSERT_EQ(lines_expected.compare(0, shown.size(), shown), 0) << shown;
    ASSERT_EQ(shown.back(), '\n');
    std::set<std::string> made;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      if (entry.path().extension() == ".frgseq") made.insert(entry.path().filename().string());
    }
    const std::int64_t begun = std::int64_t(std::count(shown.begin(), shown.end(), '\n')) - 2;
    ASSERT_GE(begun, 2);
    for (std::int64_t window = 0; window < begun; ++window) {
      const std::int64_t start = 1 + window * window_length;
      const std::string name = "big_" + eight_digits(start) + ".frgseq";
      const bool in_progress = window == begun - 1;
      if (in_progress && !made.contains(name)) continue;
      ASSERT_TRUE(made.contains(name)) << name;
      EXPECT_TRUE(test_support::read_file(dir / name) == window_file(start)) << name;
      made.erase(name);
    }
    EXPECT_TRUE(made.empty()) << *made.begin() << " was made after its window was begun";
  }
}

// Window names that are links to files not there yet get their files made
// before any window is written. Stopped while it writes one of them, brakto
// removes it as any file it made; the files made for the windows after it
// go too: no empty file is left where a link leads.
TEST(BraktoStoppedRun, FilesMadeWhereLinksLeadGo) {
  constexpr std::int64_t long_window = 4000000;
  const std::string first = "big_00000001.frgseq";
  const std::string second = "big_" + eight_digits(long_window + 1) + ".frgseq";
  const std::string file = ">big\n" + test_support::pseudo_random_dna(std::size_t(2 * long_window), 6) + "\n";
  // The first window's file whole: its name line and a residue a line.
  const std::uintmax_t whole = std::string("> big_00000001\n").size() + 2 * std::uintmax_t(long_window);
  // The stop must come while the first window is written: the run is paused
  // once that file has taken a piece, and only a pause before its last
  // piece serves.
  for (int attempt = 1;; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    test_support::Temp_Dir dir;
    test_support::write_file(dir / "big.fa", file);
    fs::create_directory(dir / "made");
    fs::create_symlink("made/first", dir / first);
    fs::create_symlink("made/second", dir / second);
    test_support::Started_Program brakto(BRAKTO_BINARY,
                                         {"-L", "1", "-IN", std::to_string(long_window), "0", "big.fa"},
                                         dir.path(), {.output_file = dir / "out.txt"});
    const fs::path made = dir / "made/first";
    ASSERT_TRUE(test_support::wait_until([&] { return fs::exists(made) && fs::file_size(made) > 0; }, 120));
    brakto.pause();
    ASSERT_TRUE(fs::exists(made));
    if (fs::file_size(made) == whole) {
      ASSERT_LT(attempt, 5) << "the first window was written before the pause every time";
      continue;
    }
    brakto.send(SIGTERM);
    brakto.resume();
    EXPECT_EQ(brakto.wait(60), -SIGTERM);
    EXPECT_EQ(brakto.error(), "");
    EXPECT_FALSE(fs::exists(made)) << "the window in progress";
    EXPECT_FALSE(fs::exists(dir / "made/second")) << "the window after it";
    EXPECT_TRUE(fs::is_symlink(dir / first) && fs::is_symlink(dir / second));
    break;
  }
}
