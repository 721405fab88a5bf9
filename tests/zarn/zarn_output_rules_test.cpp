// The real zarn binary and where its output files may lead: links in folders
// that other users write into, and standard output sent into an output file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "another_user.h"
#include "program_runs.h"
#include "test_support.h"

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;
using test_support::with_base_named;

namespace {

// A list run of one couple in Folder, BASE.pos its positions file, so that
// its outputs are BASE.aln and BASE.sim and their fallbacks /tmp/BASE.aln
// and /tmp/BASE.sim, which no other test touches.
Arguments list_run_in(const fs::path& folder, const std::string& base) {
  fs::copy_file(test_support::example("dna_1.fa"), folder / "dna_1.fa");
  fs::copy_file(test_support::fixture("zarn/rc_part.fa"), folder / "rc_part.fa");
  test_support::write_file(folder / "seqs.lst", "dna_1.fa\nrc_part.fa\n");
  test_support::write_file(folder / (base + ".pos"), "dna_1 W 101 160 rc_part C 60 1\n");
  return {"-LIST", "seqs.lst", "-POSITIONS", base + ".pos", "-RESULTS", "-SUMMARY"};
}

std::string fallback(const std::string& base, const std::string& suffix) { return "/tmp/" + base + suffix; }

// Removes the fallback files of BASE at the end of the scope.
struct Fallbacks : test_support::Remove_Later {
  explicit Fallbacks(const std::string& base) : Remove_Later{{fallback(base, ".aln"), fallback(base, ".sim")}} {}
};

// The outputs of the list run as zarn writes them in a folder of its own.
struct Reference {
  std::string out, aln, sim;
};
Reference reference_run() {
  const test_support::Temp_Dir dir;
  const std::string base = dir.path().filename().string();
  const test_support::Run_Result result = test_support::run(ZARN_BINARY, list_run_in(dir.path(), base), dir.path());
  EXPECT_EQ(result.status, 0);
  return {with_base_named(result.out, base), test_support::read_file(dir / (base + ".aln")),
          test_support::read_file(dir / (base + ".sim"))};
}

}  // namespace

// In a folder that a user other than the one running zarn may write into
// (everybody, a group, or the folder's owner) and that has no sticky bit,
// zarn follows no symbolic link of another user's at an output name: the
// output goes to /tmp as from an unwritable folder, and the file the link
// leads to is left as it was. The same for a link of the user's own that
// leads to such a link.
TEST(ZarnOutputRules, LinksOfAnotherUserInFoldersOthersWriteInto) {
  const test_support::Another_User other({ZARN_BINARY});
  if (!other.unavailable().empty()) GTEST_SKIP() << other.unavailable();
  constexpr int root = 0;
  constexpr int nobody = test_support::nobody;
  struct Case {
    test_support::Planted_Link link;
    const char* output;             // where the link is planted
    bool through_own_link = false;  // BASE.<output> a link of the runner's to the planted one
  };
  const Case cases[] = {
      {{"everybody's", fs::perms(0777), root, root, nobody}, "aln"},
      {{"a group's", fs::perms(02775), root, root, nobody}, "sim"},
      {{"another user's", fs::perms(0755), nobody, root, nobody}, "aln"},
      {{"everybody's", fs::perms(0777), root, nobody, root}, "sim"},
      {{"everybody's", fs::perms(0777), root, root, nobody}, "aln", true},
  };
  std::string all;
  for (const Case& c : cases) {
    const test_support::Planted_Link& link = c.link;
    const test_support::Temp_Dir place(other.folder());
    test_support::Another_User::let_read(place.path());
    const std::string base = place.path().filename().string();
    const Fallbacks fallbacks(base);
    const fs::path work = place / "work";
    test_support::make_folder(work, link.mode, link.folder_owner);
    const Arguments arguments = list_run_in(work, base);
    test_support::Another_User::let_read(work);
    const fs::path output = work / (base + "." + c.output);
    test_support::plant_link(place / "precious", link.runner, c.through_own_link ? work / "planted" : output,
                             link.planter);
    if (c.through_own_link) {
      fs::create_symlink("planted", output);
      ASSERT_EQ(::lchown(output.c_str(), uid_t(link.runner), gid_t(link.runner)), 0);
    }
    const test_support::Run_Result result = other.run_as(link.runner, ZARN_BINARY, arguments, work);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    all += link.told(std::string("BASE.") + c.output + (c.through_own_link ? " a link of the runner's to" : "")) +
           "\n" + with_base_named(result.out, base);
    EXPECT_EQ(test_support::read_file(place / "precious"), "kept\n") << link.folder << " " << c.output;
    EXPECT_TRUE(fs::exists(fallback(base, std::string(".") + c.output)));
  }
  EXPECT_TRUE(test_support::matches_golden(all, "zarn/output_rules_other_users_links.out"));
}

// There a link of the user's own is followed as before, to an existing file
// or to one not made yet, and a regular file is replaced; so is any of them
// in a folder only the user writes into.
TEST(ZarnOutputRules, OwnLinksInFoldersOthersWriteIntoAreFollowed) {
  const Reference expected = reference_run();
  for (const fs::perms mode : {fs::perms(0777), fs::perms(02775), fs::perms(0700)}) {
    const test_support::Temp_Dir place;
    const std::string base = place.path().filename().string();
    const Fallbacks fallbacks(base);
    const fs::path work = place / "work";
    test_support::make_folder(work, mode);
    const Arguments arguments = list_run_in(work, base);
    test_support::write_file(place / "precious", "kept\n");
    fs::create_symlink(place / "precious", work / (base + ".aln"));
    fs::create_symlink("made/later.sim", work / (base + ".sim"));
    fs::create_directory(work / "made");
    const test_support::Run_Result result = test_support::run(ZARN_BINARY, arguments, work);
    EXPECT_EQ(result.status, 0);
    const std::string folder = "mode " + std::to_string(int(mode));
    EXPECT_EQ(with_base_named(result.out, base), expected.out) << folder;
    EXPECT_EQ(test_support::read_file(place / "precious"), expected.aln) << folder;
    EXPECT_EQ(test_support::read_file(work / "made/later.sim"), expected.sim) << folder;
    EXPECT_FALSE(fs::exists(fallback(base, ".aln")) || fs::exists(fallback(base, ".sim"))) << folder;

    fs::remove(work / (base + ".aln"));
    test_support::write_file(work / (base + ".aln"), "old\n");
    EXPECT_EQ(test_support::run(ZARN_BINARY, arguments, work).status, 0);
    EXPECT_EQ(test_support::read_file(work / (base + ".aln")), expected.aln) << folder;
  }
}

// Standard output sent into an output file would write the run's lines over
// the file, and the file over them: refused before any file is written, by
// whatever name standard output reaches it (in /tmp too). The refusal goes
// where every message goes, into standard output, that file: nothing else
// is written there.
TEST(ZarnOutputRules, StandardOutputIntoAnOutputFileIsRefused) {
  struct Case {
    const char* description;
    const char* standard_output;  // BASE for the base name
    bool append;
    const char* link = nullptr;   // BASE.aln a link to this
    bool aln_a_folder = false;    // so that BASE.aln goes to /tmp
  };
  const Case cases[] = {
      {"> BASE.aln", "BASE.aln", false},
      {">> BASE.sim, which held a line", "BASE.sim", true},
      {"> log, BASE.aln a link to log", "log", false, "log"},
      {"> /tmp/BASE.aln, BASE.aln a folder", "/tmp/BASE.aln", false, nullptr, true},
  };
  std::string all;
  for (const Case& c : cases) {
    const test_support::Temp_Dir dir;
    const std::string base = dir.path().filename().string();
    const Fallbacks fallbacks(base);
    const Arguments arguments = list_run_in(dir.path(), base);
    std::string printed = c.standard_output;
    if (printed.find("BASE") != std::string::npos) printed.replace(printed.find("BASE"), 4, base);
    const fs::path printed_path = printed.front() == '/' ? fs::path(printed) : dir / printed;
    if (c.append) test_support::write_file(printed_path, "a line before\n");
    if (c.link) fs::create_symlink(c.link, dir / (base + ".aln"));
    if (c.aln_a_folder) fs::create_directory(dir / (base + ".aln"));
    const test_support::Run_Result result = test_support::run(
        ZARN_BINARY, arguments, dir.path(), {.output_file = printed_path, .append = c.append});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    all += std::string("== ") + c.description + "\n" + with_base_named(test_support::read_file(printed_path), base);
    for (const char* suffix : {".aln", ".sim"}) {
      const fs::path output = dir / (base + suffix);
      EXPECT_TRUE(!fs::exists(output) || fs::is_directory(output) || output == printed_path ||
                  fs::equivalent(output, printed_path))
          << c.description << ": " << suffix << " made";
    }
    EXPECT_FALSE(fs::exists(fallback(base, ".sim"))) << c.description;
  }
  EXPECT_TRUE(test_support::matches_golden(all, "zarn/output_rules_standard_output.out"));
}

// Standard output that is not an output file is left alone: another file,
// or a device that an output file leads to as well (/dev/null).
TEST(ZarnOutputRules, StandardOutputElsewhereIsUnaffected) {
  const Reference expected = reference_run();
  const test_support::Temp_Dir dir;
  const std::string base = dir.path().filename().string();
  const Arguments arguments = list_run_in(dir.path(), base);
  test_support::Run_Result result = test_support::run(ZARN_BINARY, arguments, dir.path(), {.output_file = dir / "log"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(with_base_named(test_support::read_file(dir / "log"), base), expected.out);
  EXPECT_EQ(test_support::read_file(dir / (base + ".aln")), expected.aln);

  fs::remove(dir / (base + ".aln"));
  fs::remove(dir / (base + ".sim"));
  fs::create_symlink("/dev/null", dir / (base + ".sim"));
  result = test_support::run(ZARN_BINARY, arguments, dir.path(), {.output_file = "/dev/null"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(test_support::read_file(dir / (base + ".aln")), expected.aln);
  EXPECT_TRUE(fs::is_symlink(dir / (base + ".sim")));
}
