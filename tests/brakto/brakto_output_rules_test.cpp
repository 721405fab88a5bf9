// The real brakto binary and where its output files may lead: links in
// folders that other users write into, standard output sent into an output
// file, window files that are one file through links not yet leading
// anywhere, and a run that fails between its windows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "another_user.h"
#include "program_runs.h"
#include "test_support.h"

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

namespace {

void put_sequence(const fs::path& folder) {
  fs::copy_file(test_support::fixture("brakto/small26.fa"), folder / "small26.fa");
}

// Every name in Folder with what it holds, or where it leads when a link.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    names[name] = entry.is_symlink()      ? "-> " + fs::read_symlink(entry.path()).string()
                  : entry.is_regular_file() ? test_support::read_file(entry.path())
                                            : "(not a file)";
  }
  return names;
}

// The line "Command: " names the binary by the path it was started by; the
// goldens call it brakto.
std::string normalised(std::string out) {
  const std::size_t at = out.rfind("Command: ", 0) == 0 ? 0 : out.find("\nCommand: ");
  if (at == std::string::npos) return out;
  const std::size_t start = at == 0 ? 0 : at + 1;
  out.replace(start, out.find('\n', start) - start, "Command: brakto");
  return out;
}

std::string command(const Arguments& arguments) {
  std::string text = "brakto";
  for (const std::string& a : arguments) text += " " + a;
  return text;
}

}  // namespace

// In a folder that a user other than the one running brakto may write into
// (everybody, a group, or the folder's owner) and that has no sticky bit,
// brakto follows no symbolic link of another user's at an output name: the
// run stops with the reason, the file the link leads to is left as it was,
// and no file is made.
TEST(BraktoOutputRules, LinksOfAnotherUserInFoldersOthersWriteInto) {
  const test_support::Another_User other({BRAKTO_BINARY});
  if (!other.unavailable().empty()) GTEST_SKIP() << other.unavailable();
  constexpr int root = 0;
  constexpr int nobody = test_support::nobody;
  struct Case {
    test_support::Planted_Link link;
    Arguments arguments;
    const char* output;  // where the link is planted
  };
  const Case cases[] = {
      {{"everybody's", fs::perms(0777), root, root, nobody}, {"small26.fa"}, "small26.frgseq"},
      {{"a group's", fs::perms(02775), root, root, nobody}, {"-GCG", "small26.fa"}, "small26.gcg"},
      {{"another user's", fs::perms(0755), nobody, root, nobody},
       {"-IN", "10", "2", "-O", "w", "small26.fa"},
       "w_00000009.frgseq"},
      {{"everybody's", fs::perms(0777), root, nobody, root}, {"-PRO", "small26.fa"}, "small26.frgpep"},
  };
  std::string all;
  for (const Case& c : cases) {
    const test_support::Planted_Link& link = c.link;
    const test_support::Temp_Dir place(other.folder());
    const fs::path work = place / "work";
    test_support::make_folder(work, link.mode, link.folder_owner);
    put_sequence(work);
    test_support::Another_User::let_read(place.path());
    test_support::plant_link(place / "precious", link.runner, work / c.output, link.planter);
    const auto before = snapshot(work);
    const test_support::Run_Result result = other.run_as(link.runner, BRAKTO_BINARY, c.arguments, work);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    all += link.told(c.output) + ": " + command(c.arguments) + "\n" + normalised(result.out);
    EXPECT_EQ(test_support::read_file(place / "precious"), "kept\n") << c.output;
    EXPECT_EQ(snapshot(work), before) << c.output;
  }
  EXPECT_TRUE(test_support::matches_golden(all, "brakto/output_rules_other_users_links.txt"));
}

// There a link of the user's own is followed as before, to an existing file
// or to one not made yet; so it is in a folder only the user writes into.
TEST(BraktoOutputRules, OwnLinksInFoldersOthersWriteIntoAreFollowed) {
  for (const fs::perms mode : {fs::perms(0777), fs::perms(02775), fs::perms(0700)}) {
    const test_support::Temp_Dir place;
    const fs::path work = place / "work";
    test_support::make_folder(work, mode);
    put_sequence(work);
    test_support::write_file(place / "precious", "kept\n");
    fs::create_symlink(place / "precious", work / "w_00000001.frgseq");
    fs::create_symlink("made/later.frgseq", work / "w_00000009.frgseq");
    fs::create_directory(work / "made");
    const test_support::Run_Result result =
        test_support::run(BRAKTO_BINARY, {"-IN", "10", "2", "-O", "w", "small26.fa"}, work);
    EXPECT_EQ(result.status, 0);
    const std::string folder = "mode " + std::to_string(int(mode));
    EXPECT_EQ(test_support::read_file(place / "precious"), "> w_00000001\nACGTACGTNN\n") << folder;
    EXPECT_EQ(test_support::read_file(work / "made/later.frgseq"), "> w_00000009\nNNTTGGCCAA\n") << folder;
    EXPECT_EQ(test_support::read_file(work / "w_00000017.frgseq"), "> w_00000017\nAAUUGATTAC\n") << folder;
  }
}

// Standard output sent into an output file would write the run's lines over
// the file, and the file over them: refused before any file is written, by
// whatever name standard output reaches it. The refusal goes where every
// message goes, into standard output, that file: nothing else is written
// there. Standard output elsewhere (another file, /dev/null that an output
// leads to as well) is left alone.
TEST(BraktoOutputRules, StandardOutputIntoAnOutputFileIsRefused) {
  struct Case {
    Arguments arguments;
    const char* standard_output;
    bool append = false;
    bool refused = true;
  };
  const Case cases[] = {
      {{"small26.fa"}, "small26.frgseq"},
      {{"-GCG", "small26.fa"}, "small26.gcg", true},
      {{"-IN", "10", "2", "-O", "w", "small26.fa"}, "w_00000017.frgseq"},
      {{"small26.fa"}, "log", false, false},
  };
  std::string all;
  for (const Case& c : cases) {
    const test_support::Temp_Dir dir;
    put_sequence(dir.path());
    if (c.append) test_support::write_file(dir / c.standard_output, "a line before\n");
    const auto before = snapshot(dir.path());
    const test_support::Run_Result result = test_support::run(
        BRAKTO_BINARY, c.arguments, dir.path(), {.output_file = dir / c.standard_output, .append = c.append});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    std::string printed = normalised(test_support::read_file(dir / c.standard_output));
    all += std::string("== ") + command(c.arguments) + (c.append ? " >> " : " > ") + c.standard_output + "\n" +
           printed;
    if (c.refused) {
      auto after = snapshot(dir.path());
      after.erase(c.standard_output);
      auto expected = before;
      expected.erase(c.standard_output);
      EXPECT_EQ(after, expected) << c.standard_output;
    } else {
      EXPECT_EQ(test_support::read_file(dir / "small26.frgseq"), "> small26\nACGTACGTNNTTGGCCAAUUGATTAC\n");
    }
  }
  EXPECT_TRUE(test_support::matches_golden(all, "brakto/output_rules_standard_output.txt"));

  const test_support::Temp_Dir dir;
  put_sequence(dir.path());
  fs::create_symlink("/dev/null", dir / "w_00000009.frgseq");
  const test_support::Run_Result result = test_support::run(BRAKTO_BINARY, {"-IN", "10", "2", "-O", "w", "small26.fa"},
                                                            dir.path(), {.output_file = "/dev/null"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(test_support::read_file(dir / "w_00000017.frgseq"), "> w_00000017\nAAUUGATTAC\n");
}

// Window files that are one file only once the run makes it (two links to
// a name not there yet, or a link from one window's name to another's) are
// refused as any window files that are one file: before any file is
// written, and nothing the run made is left.
TEST(BraktoOutputRules, WindowFilesThatBecomeOneFileAreRefused) {
  const Arguments arguments = {"-IN", "10", "2", "-O", "w", "small26.fa"};
  const std::vector<std::vector<std::pair<const char*, const char*>>> cases = {
      {{"w_00000001.frgseq", "x"}, {"w_00000017.frgseq", "x"}},
      {{"w_00000001.frgseq", "w_00000009.frgseq"}},
      {{"w_00000017.frgseq", "w_00000001.frgseq"}},
      {{"w_00000001.frgseq", "made/x"}, {"w_00000009.frgseq", "made/../made/x"}},
  };
  std::string all;
  for (const auto& links : cases) {
    const test_support::Temp_Dir dir;
    put_sequence(dir.path());
    fs::create_directory(dir / "made");
    all += "==";
    for (const auto& [name, target] : links) {
      fs::create_symlink(target, dir / name);
      all += std::string(" ") + name + " -> " + target;
    }
    const auto before = snapshot(dir.path());
    const test_support::Run_Result result = test_support::run(BRAKTO_BINARY, arguments, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    all += '\n';
    all += normalised(result.out);
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_TRUE(fs::is_empty(dir / "made"));
  }
  EXPECT_TRUE(test_support::matches_golden(all, "brakto/output_rules_windows_one_file.txt"));
}

// A window whose name is a link to a FIFO gets its lines whole: the FIFO,
// opened when the links are looked at, is held open until the window is
// written, so that a reader that reads as the run goes sees no end in
// between.
TEST(BraktoOutputRules, WindowLinkToAFifoIsReadWhole) {
  const test_support::Temp_Dir dir;
  put_sequence(dir.path());
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink("pipe", dir / "w_00000009.frgseq");
  // Opened before the run, so that it finds a reader; until a writer comes,
  // the wait below sees neither lines nor an end.
  const int fifo = ::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  std::string read;
  std::thread reader([&] {
    for (;;) {
      pollfd ready{fifo, POLLIN, 0};
      if (::poll(&ready, 1, 30000) <= 0) break;
      char buffer[256];
      const ssize_t got = ::read(fifo, buffer, sizeof buffer);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) break;
      if (got > 0) read.append(buffer, std::size_t(got));
    }
  });
  const test_support::Run_Result result = test_support::run(
      BRAKTO_BINARY, {"-IN", "10", "2", "-O", "w", "small26.fa"}, dir.path(), {.timeout_seconds = 30});
  reader.join();
  ::close(fifo);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read, "> w_00000009\nNNTTGGCCAA\n");
  EXPECT_EQ(test_support::read_file(dir / "w_00000017.frgseq"), "> w_00000017\nAAUUGATTAC\n");
}

// A run that fails between its windows (a window's file on a full device)
// leaves the windows written before it, and no empty file for those after,
// though it made them where links lead before it wrote any.
TEST(BraktoOutputRules, FailedWindowLeavesNoFileForTheNext) {
  const test_support::Temp_Dir dir;
  put_sequence(dir.path());
  fs::create_symlink("/dev/full", dir / "w_00000009.frgseq");
  fs::create_symlink("x", dir / "w_00000017.frgseq");
  const test_support::Run_Result result =
      test_support::run(BRAKTO_BINARY, {"-IN", "10", "2", "-O", "w", "small26.fa"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("IO_EXCEPTIONS.DEVICE_ERROR"), std::string::npos) << result.out;
  EXPECT_EQ(test_support::read_file(dir / "w_00000001.frgseq"), "> w_00000001\nACGTACGTNN\n");
  EXPECT_FALSE(fs::exists(dir / "x"));
}

// Window names that are links are looked at before any is written, and a
// file is made where each leads; however many the windows, the run holds few
// files open at once: thousands of links under a limit of 64 open files.
TEST(BraktoOutputRules, ManyWindowLinksUnderALowOpenFileLimit) {
  const test_support::Temp_Dir dir;
  test_support::write_file(dir / "long.fa", ">long\n" + test_support::pseudo_random_dna(3000, 7) + "\n");
  fs::create_directory(dir / "made");
  for (int start = 1; start <= 3000; ++start) {
    std::string name = std::to_string(start);
    name = "w_" + std::string(8 - name.size(), '0') + name + ".frgseq";
    fs::create_symlink("made/" + name, dir / name);
  }
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // The test's own pipes and threads need a few; the child inherits the limit.
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  const test_support::Run_Result result =
      test_support::run(BRAKTO_BINARY, {"-IN", "2", "1", "-O", "w", "long.fa"}, dir.path());
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.find("ERROR"), std::string::npos) << result.out.substr(result.out.size() / 2);
  EXPECT_EQ(test_support::read_file(dir / "made/w_00002999.frgseq").size(),
            std::string("> w_00002999\nAA\n").size());
}
