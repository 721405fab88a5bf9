// strlib: reading words, fields and lines from text input, against the platform line reader.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "strlib.h"
#include "test_support.h"

using namespace strlib;

namespace {

// Names a file in the strlib folder of the test fixtures.
std::string fixture(const std::string& name) {
  return test_support::fixture("strlib/" + name).string();
}

// "null", or the characters between brackets: "[abc]".
std::string shown(const String_Pointer& s) {
  // Bounds are left out because these checks are about what was read, not where it is numbered.
  if (s.is_null()) return "null";
  std::string text = "[";
  text += s.view();
  text += ']';
  return text;
}

// Only the error's name is kept, so the place that raised it does not matter here.
std::string outcome(const std::function<String_Pointer()>& read) {
  try {
    return shown(read());
  } catch (const platform::Error& e) {
    return e.name();
  }
}

// Peeks at the next character without using it up, and reports whether a line end comes next.
bool line_end_next(platform::Input_File& file) {
  char c;
  bool end_of_line;
  file.look_ahead(c, end_of_line);
  return end_of_line;
}

// Standard input read from a file (or a descriptor) for the lifetime of the object.
class Standard_Input_From {
 public:
  // Opens read-only; a failure gives -1, which the EXPECT_GE in the other constructor catches.
  explicit Standard_Input_From(const std::string& path)
      : Standard_Input_From(::open(path.c_str(), O_RDONLY)) {}
  // Keeps a copy of descriptor 0, puts fd in its place and closes the spare descriptor. Closing
  // the platform's standard input leaves descriptor 0 open, as checked below, so the next read
  // opens it again on the new file.
  explicit Standard_Input_From(int fd) : saved_(::dup(0)) {
    EXPECT_GE(fd, 0);
    ::dup2(fd, 0);
    ::close(fd);
    platform::standard_input().close();
  }
  // The platform's file is closed first, so that nothing read through it outlives the swap, and
  // then the saved descriptor goes back to 0.
  ~Standard_Input_From() {
    platform::standard_input().close();
    ::dup2(saved_, 0);
    ::close(saved_);
  }

 private:
  // The original descriptor 0, kept until the destructor restores it.
  int saved_;
};

}  // namespace

TEST(TextReading, GetWordStopsAtStopCharactersAndLineEnds) {
  // With Max 5 a word longer than five characters comes back in pieces, such as toolo, ngwor, d. A
  // line end gives null and stays unread, which is why each line is skipped by hand.
  platform::Input_File file;
  file.open(fixture("words.txt"));
  const Plain_View stops(" ,;");
  std::vector<std::string> words;
  // The line end is never read: each line is left by hand.
  for (int line = 0; line < 4; ++line) {
    for (;;) {
      const String_Pointer word = Get_Word(file, To_Pointer("old"), 5, stops);
      if (word.is_null()) break;
      words.push_back(std::string(word.view()));
    }
    EXPECT_TRUE(line_end_next(file)) << "line " << line;
    // skip_line is only called when input remains, because the last line may end the file.
    if (!file.end_of_file()) file.skip_line();
  }
  EXPECT_EQ(words, (std::vector<std::string>{"alpha", "beta", "gamma", "toolo", "ngwor", "d", "x",
                                             "last"}));
  EXPECT_TRUE(file.end_of_file());
  // At the end of the file, Get_Word gives null instead of raising.
  EXPECT_EQ(shown(Get_Word(file, {}, 5, stops)), "null");  // at the end: nothing, no error
}

TEST(TextReading, GetWordOnALineOfStopCharacters) {
  platform::Input_File file;
  file.open(fixture("words.txt"));
  file.skip_line();
  // A line made only of stop characters gives null, and its line end stays unread.
  EXPECT_EQ(shown(Get_Word(file, To_Pointer("old"), 10, ",;")), "null");
  EXPECT_TRUE(line_end_next(file));  // the line end stays unread
  file.skip_line();
  // Max 0 or below reads nothing and gives null; with an empty stop set, everything up to the line
  // end is one word, blanks included.
  EXPECT_EQ(shown(Get_Word(file, {}, 0, " ")), "null");  // Max 0 reads nothing
  EXPECT_EQ(shown(Get_Word(file, {}, -1, " ")), "null");
  EXPECT_EQ(shown(Get_Word(file, {}, 100, "")), "[toolongword x]");
}

TEST(TextReading, GetFieldReadsAcrossLineEnds) {
  struct Step {
    std::int32_t max;
    Read_Mode mode;
    std::string expected;
  };
  // Get_Field reads exactly Max characters and goes on across line ends, which it does not store.
  // Max 0 or below gives an empty string, and running out of input raises END_ERROR.
  const std::vector<Step> steps = {
      {4, Read_Mode::NORMAL, "[ab  ]"},
      {0, Read_Mode::NORMAL, "[]"},       // never null
      {-2, Read_Mode::REMOVING, "[]"},
      {2, Read_Mode::REMOVING, "[cd]"},
      {3, Read_Mode::REMOVING, "[ ]"},    // the line end before is not stored; three
                                          // blanks keep the first one
      {3, Read_Mode::REMOVING, "[xyz]"},
      {1, Read_Mode::NORMAL, "IO_EXCEPTIONS.END_ERROR"},
  };
  platform::Input_File file;
  file.open(fixture("fields.txt"));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    EXPECT_EQ(outcome([&] { return Get_Field(file, To_Pointer("old"), s.max, s.mode); }),
              s.expected)
        << "step " << i;
  }

  // An end inside the field: what was read stays consumed.
  platform::Input_File short_file;
  short_file.open(fixture("fields.txt"));
  // More than the file holds raises END_ERROR, yet the file is then at its end: the characters
  // read are not given back.
  EXPECT_EQ(outcome([&] { return Get_Field(short_file, {}, 100, Read_Mode::NORMAL); }),
            "IO_EXCEPTIONS.END_ERROR");
  EXPECT_TRUE(short_file.end_of_file());
}

TEST(TextReading, GetLineFieldReadsTheRestOfTheLine) {
  struct Step {
    std::int32_t max;
    Read_Mode mode;
    std::string expected;
  };
  // Get_Line_Field reads at most Max characters of the current line and never goes past its end.
  const std::vector<Step> steps = {
      {4, Read_Mode::NORMAL, "[ab  ]"},    // the rest of a longer line stays
      {2, Read_Mode::NORMAL, "[cd]"},      // a full buffer takes the line end with it
      {10, Read_Mode::REMOVING, "[ ]"},
      {10, Read_Mode::NORMAL, "[xyz]"},
      {10, Read_Mode::NORMAL, "IO_EXCEPTIONS.END_ERROR"},
  };
  platform::Input_File file;
  file.open(fixture("fields.txt"));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    EXPECT_EQ(outcome([&] { return Get_Line_Field(file, To_Pointer("old"), s.max, s.mode); }),
              s.expected)
        << "step " << i;
  }
}

TEST(TextReading, GetLineFieldMatchesThePlatformLineReading) {
  // Each fixture is read with several buffer sizes, and both readers must give the same text and
  // leave the same next-is-line-end state.
  for (const char* name : {"lines.txt", "lines_unterminated.txt", "fields.txt"}) {
    for (std::int32_t max : {1, 2, 3, 4, 5, 100}) {
      platform::Input_File ours, platforms;
      ours.open(fixture(name));
      platforms.open(fixture(name));
      // A buffer of Max characters limits the platform's get_line to Max characters per call, the
      // same limit Get_Line_Field is given.
      std::vector<char> buffer(static_cast<std::size_t>(max));
      int step = 0;
      while (!platforms.end_of_file()) {
        const std::string what = std::string(name) + " max " + std::to_string(max) + " step " +
                                 std::to_string(step++);
        ASSERT_FALSE(ours.end_of_file()) << what;
        const std::string expected(platforms.get_line(buffer));
        EXPECT_EQ(shown(Get_Line_Field(ours, {}, max, Read_Mode::NORMAL)), "[" + expected + "]")
            << what;
        EXPECT_EQ(line_end_next(ours), line_end_next(platforms)) << what;
      }
      // Both readers must reach the end of the file together.
      EXPECT_TRUE(ours.end_of_file()) << name << " max " << max;
    }
  }
  // Max 0 takes only a line end that comes next.
  platform::Input_File file;
  file.open(fixture("lines.txt"));
  // At the start of "a", Max 0 returns an empty string and leaves the 'a' unread, so the third
  // call still gets it.
  EXPECT_EQ(shown(Get_Line_Field(file, {}, 0, Read_Mode::NORMAL)), "[]");
  EXPECT_FALSE(line_end_next(file));
  EXPECT_EQ(shown(Get_Line_Field(file, {}, 0, Read_Mode::NORMAL)), "[]");
  EXPECT_EQ(shown(Get_Line_Field(file, {}, 5, Read_Mode::NORMAL)), "[a]");
}

TEST(TextReading, GetSkipping) {
  platform::Input_File file;
  file.open(fixture("skipping.txt"));
  // Get_Skipping fills the whole span, skipping characters of the skip set and line ends, so a
  // span of 4 gets "abcd".
  std::string item(4, '.');
  Get_Skipping(file, item, " -");
  EXPECT_EQ(item, "abcd");
  Get_Skipping(file, std::span<char>(), " -");  // nothing to fill, nothing read
  std::string more(1, '.');
  // If the input runs out before the span is full, it raises END_ERROR and the one-character
  // buffer still holds '.'.
  EXPECT_EQ(outcome([&] {
              Get_Skipping(file, more, " -");
              return String_Pointer();
            }),
            "IO_EXCEPTIONS.END_ERROR");
  EXPECT_EQ(more, ".");

  platform::Input_File again;
  again.open(fixture("skipping.txt"));
  std::string all(7, '.');
  // With an empty skip set, blanks and '-' are stored, but line ends are still skipped.
  Get_Skipping(again, all, "");  // line ends are never stored
  EXPECT_EQ(all, "a-b c--");
}

TEST(TextReading, StandardInputForms) {
  {
    Standard_Input_From input(fixture("words.txt"));
    // The standard-input forms share one stream, so each call goes on where the last one stopped;
    // ',' and ' ' are the only stops here, so "beta;" keeps its ';'.
    EXPECT_EQ(shown(Get_Word(To_Pointer("old"), 5, " ,")), "[alpha]");
    EXPECT_EQ(shown(Get_Word({}, 5, " ,")), "[beta;]");
    EXPECT_EQ(shown(Get_Line_Field({}, 100, Read_Mode::NORMAL)), "[;gamma]");
    EXPECT_EQ(shown(Get_Field({}, 4, Read_Mode::NORMAL)), "[,,;t]");
    std::string item(3, '.');
    // After Get_Field took the 't', the rest is "oolongword"; skipping every 'o' gives l, n, g.
    Get_Skipping(item, "o");
    EXPECT_EQ(item, "lng");
    // Closing the file leaves descriptor 0 open, and reading reopens it.
    platform::standard_input().close();
    EXPECT_NE(::fcntl(0, F_GETFD), -1);
    EXPECT_TRUE(platform::standard_input().is_open());
  }
  Standard_Input_From input(fixture("fields.txt"));
  // The new input is read from its start, since the previous file was closed when the first object
  // was destroyed.
  EXPECT_EQ(shown(Get_Line_Field({}, 10, Read_Mode::REMOVING)), "[ab  cd]");
  EXPECT_EQ(shown(Get_Field({}, 3, Read_Mode::REMOVING)), "[ ]");
  EXPECT_EQ(outcome([] { return Get_Field({}, 5, Read_Mode::NORMAL); }), "IO_EXCEPTIONS.END_ERROR");
}

// "abc\n\n" holds two lines, the second empty, so the third read raises END_ERROR.
TEST(TextReading, TheLastLineIsALineLikeAnyOther) {
  test_support::Temp_Dir dir;
  const std::string path = (dir / "t.txt").string();
  // Two lines, the second empty.
  test_support::write_file(path, "abc\n\n");
  {
    platform::Input_File file;
    file.open(path);
    EXPECT_EQ(shown(Get_Line_Field(file, {}, 10, Read_Mode::NORMAL)), "[abc]");
    EXPECT_EQ(shown(Get_Line_Field(file, {}, 10, Read_Mode::NORMAL)), "[]");
    EXPECT_EQ(outcome([&] { return Get_Line_Field(file, {}, 10, Read_Mode::NORMAL); }),
              "IO_EXCEPTIONS.END_ERROR");
    // An empty buffer gives an empty string, at the end too.
    EXPECT_EQ(shown(Get_Line_Field(file, {}, 0, Read_Mode::NORMAL)), "[]");
    // Max 0 or below gives an empty string even at the end of the file, with no error.
    EXPECT_EQ(shown(Get_Line_Field(file, {}, -3, Read_Mode::REMOVING)), "[]");
  }
  // After the last word of the last line, the rest of that line, as on any other.
  for (const char* contents : {"x\nabc\n", "x\nabc"}) {
    test_support::write_file(path, contents);
    platform::Input_File file;
    file.open(path);
    for (const char* word : {"x", "abc"}) {
      EXPECT_EQ(shown(Get_Word(file, {}, 10, " ")), std::string("[") + word + "]");
      EXPECT_EQ(outcome([&] { return Get_Line_Field(file, {}, 10, Read_Mode::NORMAL); }), "[]")
          << testing::PrintToString(contents) << " after " << word;
    }
    EXPECT_TRUE(file.end_of_file());
  }
}

TEST(TextReading, StandardInputReturnsOnceTheLineHasEnded) {
  // A pipe stands in for standard input, and its writer stays open, so any read that wanted more
  // than was sent would block instead of seeing the end.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const int writer = fds[1];
  Standard_Input_From input(fds[0]);
  auto send = [writer](std::string_view text) {
    EXPECT_EQ(::write(writer, text.data(), text.size()), ssize_t(text.size()));
  };
  // Each step reads only what is there; the pipe stays open behind it.
  struct Step {
    std::string sent;
    std::function<String_Pointer()> read;
    std::string expected;
  };
  // Each step sends only what its read needs: the second and fourth steps send nothing, and the
  // last step's "xy" has no line end, so Get_Field must stop after exactly two bytes.
  const std::vector<Step> steps = {
      {"abc def\n", [] { return Get_Word({}, 10, " "); }, "[abc]"},
      {"", [] { return Get_Line_Field({}, 100, Read_Mode::NORMAL); }, "[def]"},
      {"gh\n", [] { return Get_Word({}, 10, " "); }, "[gh]"},
      {"", [] { return Get_Line_Field({}, 100, Read_Mode::NORMAL); }, "[]"},
      {"xy", [] { return Get_Field({}, 2, Read_Mode::NORMAL); }, "[xy]"},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    send(steps[i].sent);
    // Each read runs on another thread so that a blocked read cannot hang the test. The lambda
    // refers to i, and each future is finished before i changes.
    auto reading = std::async(std::launch::async, [&] { return outcome(steps[i].read); });
    if (reading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ::close(writer);  // lets the waiting read end
      ADD_FAILURE() << "step " << i << " waited for bytes beyond the line";
      // Closing the writer ended the blocked read with an end of file; waiting here joins the
      // thread before returning.
      reading.wait();
      return;
    }
    EXPECT_EQ(reading.get(), steps[i].expected) << "step " << i;
  }
  ::close(writer);
}

TEST(TextReading, ReadModeImages) {
  EXPECT_STREQ(Image(Read_Mode::NORMAL), "NORMAL");
  EXPECT_STREQ(Image(Read_Mode::REMOVING), "REMOVING");
  // Read_Mode is stored in a single byte.
  static_assert(sizeof(Read_Mode) == 1);
}
