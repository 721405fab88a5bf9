// The platform layer (exceptions, text and byte I/O, command line, file identity, random), against hand-made cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_io.h"
#include "platform/command_line.h"
#include "platform/exceptions.h"
#include "platform/file_identity.h"
#include "platform/random.h"
#include "platform/text_io.h"
#include "test_support.h"

using namespace platform;

namespace {

// Runs f and returns the address of the identity of the Error it raised, or nullptr when none was
// raised; the tests compare these addresses because an identity is one object, not its text. The
// message is stored only when a place for it is given, and exceptions that are not Error pass
// through.
template <class F>
const Exception_Id* raised(F&& f, std::string* message = nullptr) {
  try {
    f();
  } catch (const Error& e) {
    if (message) *message = e.message();
    return &e.identity();
  }
  return nullptr;
}

}  // namespace

TEST(Exceptions, IdentityNotTextDecides) {
  // Same name text as NAME_ERROR but a distinct object, so is() must tell the two apart.
  constexpr static Exception_Id other{"IO_EXCEPTIONS.NAME_ERROR"};  // same text, other identity
  try {
    raise(io_exceptions::NAME_ERROR, "x.seq: No such file or directory");
  } catch (const Error& e) {
    EXPECT_TRUE(e.is(io_exceptions::NAME_ERROR));
    EXPECT_FALSE(e.is(other));
    EXPECT_STREQ(e.name(), "IO_EXCEPTIONS.NAME_ERROR");
    // information() joins raised, the name, and the message after a colon set between blanks.
    EXPECT_EQ(e.information(), "raised IO_EXCEPTIONS.NAME_ERROR : x.seq: No such file or directory");
  }
  // With an empty message the colon part is left out.
  EXPECT_EQ(Error(standard::CONSTRAINT_ERROR, "").information(), "raised CONSTRAINT_ERROR");
  EXPECT_EQ(place("strlib", 500), "strlib:500");
}

TEST(TextOutput, SetColFollowsTheColumnRule) {
  struct Case {
    std::string before;
    int column;
    std::string expected;
  };
  // set_col pads with blanks when the column is ahead, leaves the text alone when already there,
  // and when it is behind ends the line and puts column - 1 blanks: abcd stands at column 5, so
  // set_col(4) adds a line end and three blanks.
  const Case cases[] = {
      {"", 1, ""},                    // already there
      {"", 4, "   "},                 // blanks up to the column
      {"abc", 4, "abc"},              // exactly there
      {"abcd", 4, "abcd\n   "},       // past: new line and c - 1 blanks
      {"abcdefgh", 2, "abcdefgh\n "},
      {"ab\ncd", 5, "ab\ncd  "},      // the column counts from the last line end
  };
  for (const Case& c : cases) {
    Output_File out;
    out.create_in_memory();
    out.put(c.before);
    out.set_col(c.column);
    EXPECT_EQ(out.contents(), c.expected) << "before «" << c.before << "» column " << c.column;
    // Columns count from 1, so after set_col the column is exactly the one asked for.
    EXPECT_EQ(out.col(), c.column);
  }
}

TEST(TextOutput, ColumnIsTrackedPerFile) {
  Output_File a, b;
  a.create_in_memory();
  b.create_in_memory();
  a.put("12345");
  b.put('x');
  b.new_line(2);
  // Five characters from column 1 leave column 6, and b's writes do not move a's column.
  EXPECT_EQ(a.col(), 6);
  EXPECT_EQ(b.col(), 1);
  EXPECT_EQ(b.contents(), "x\n\n");
}

TEST(TextOutput, IntegerFields) {
  EXPECT_EQ(integer_field(42, 6), "    42");
  EXPECT_EQ(integer_field(-42, 6), "   -42");
  // A width too small never cuts the number; the field widens to fit.
  EXPECT_EQ(integer_field(1234567, 3), "1234567");  // widens
  EXPECT_EQ(integer_field(-7, 0), "-7");
  EXPECT_EQ(integer_field(0, 1), "0");
  // integer_image gives a non-negative number a leading blank where a minus sign would go.
  EXPECT_EQ(integer_image(42), " 42");
  EXPECT_EQ(integer_image(0), " 0");
  EXPECT_EQ(integer_image(-7), "-7");
}

TEST(TextOutput, FixedFields) {
  struct Case {
    double value;
    int fore, aft;
    const char* expected;
  };
  // fore is the width for the sign and integer part and aft the digits after the point: 4.41667
  // with 4 and 4 gives three blanks, 4, the point and 4167.
  const Case cases[] = {
      {4.41667f, 4, 4, "   4.4167"},
      {85.0, 4, 3, "  85.000"},
      {210.5, 10, 3, "       210.500"},
      {26.1224f, 10, 3, "        26.122"},
      {0.0, 6, 3, "     0.000"},
      {0.25, 1, 3, "0.250"},
      {-0.5, 4, 1, "  -0.5"},
      {-12.346, 2, 2, "-12.35"},       // widened by the sign
      {123456.0, 2, 1, "123456.0"},    // widened
      {6.0625, 4, 3, "   6.063"},      // an exact tie rounds away from zero
      {-6.0625, 4, 3, "  -6.063"},
      {0.125, 1, 2, "0.13"},
      {9.9996, 1, 3, "10.000"},        // carry into the integer part
      {99.99951, 2, 3, "100.000"},
      {0.0004, 1, 3, "0.000"},
      {5.0f, 6, 3, "     5.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed_field(c.value, c.fore, c.aft), c.expected) << c.value;
  }
}

TEST(TextInput, NumbersFromStrings) {
  EXPECT_EQ(get_integer(" 42").value, 42);
  // last is the 1-based index of the last character read: a blank, 4 and 2 end at 3.
  EXPECT_EQ(get_integer(" 42").last, 3);
  EXPECT_EQ(get_integer("\t-7x").value, -7);
  EXPECT_EQ(get_integer("\t-7x").last, 3);
  // The second argument sets the string's first index, so +12 read from index 10 ends at 12.
  EXPECT_EQ(get_integer("+12 5", 10).last, 12);  // in the string's own bounds
  EXPECT_EQ(get_integer("2147483647").value, 2147483647);
  EXPECT_EQ(get_integer("-2147483648").value, -2147483647 - 1);
  // Reading stops at the point, so 12.5 gives 12.
  EXPECT_EQ(get_integer("12.5").value, 12);

  // An empty or all-blank string is END_ERROR, no number where one should start is DATA_ERROR, and
  // a value past the 32-bit range, such as 2147483648, is DATA_ERROR.
  EXPECT_EQ(raised([] { get_integer(""); }), &io_exceptions::END_ERROR);
  EXPECT_EQ(raised([] { get_integer(" \t "); }), &io_exceptions::END_ERROR);
  EXPECT_EQ(raised([] { get_integer("x"); }), &io_exceptions::DATA_ERROR);
  EXPECT_EQ(raised([] { get_integer("-"); }), &io_exceptions::DATA_ERROR);
  EXPECT_EQ(raised([] { get_integer(":10"); }), &io_exceptions::DATA_ERROR);
  EXPECT_EQ(raised([] { get_integer("2147483648"); }), &io_exceptions::DATA_ERROR);
  EXPECT_EQ(raised([] { get_integer("99999999999999999999999"); }), &io_exceptions::DATA_ERROR);

  EXPECT_EQ(get_float("0.5").value, 0.5f);
  EXPECT_EQ(get_float("1.0E3").value, 1000.0f);
  EXPECT_EQ(get_float(" -2.5e-1z").value, -0.25f);
  // The exponent is part of the number, so reading stops after e-1 at index 8, before z.
  EXPECT_EQ(get_float(" -2.5e-1z").last, 8);
  EXPECT_EQ(get_float("50").value, 50.0f);
  EXPECT_EQ(get_float("100.0").value, 100.0f);
  EXPECT_EQ(raised([] { get_float(""); }), &io_exceptions::END_ERROR);
  EXPECT_EQ(raised([] { get_float("abc"); }), &io_exceptions::DATA_ERROR);
  // 1.0E39 lies beyond the largest float, so it raises DATA_ERROR.
  EXPECT_EQ(raised([] { get_float("1.0E39"); }), &io_exceptions::DATA_ERROR);
}

TEST(TextInput, LinesArriveInPiecesOfTheBuffer) {
  test_support::Temp_Dir dir;
  test_support::write_file(dir / "t.txt", "abcdefgh\nabcd\nab\n\nxyz");
  Input_File in;
  in.open((dir / "t.txt").string());
  // A buffer of 4 makes get_line return a long line in pieces of at most 4 characters.
  char buffer[4];
  std::vector<std::string> lines;
  while (!in.end_of_file()) lines.emplace_back(in.get_line(buffer));
  in.close();
  // 8 = two full pieces; a line of exactly 4 arrives whole; the last line lacks its terminator.
  EXPECT_EQ(lines, (std::vector<std::string>{"abcd", "efgh", "abcd", "ab", "", "xyz"}));
}

TEST(TextInput, CarriageReturnLineFeedEndsALine) {
  test_support::Temp_Dir dir;
  // Pieces of 4: "abc\r" + "\n" is one line of 3; a lone "\r" ends a line too.
  test_support::write_file(dir / "t.txt", "abc\r\nabcd\r\nx\ry\r\n\r\nlast\r\n");
  Input_File in;
  in.open((dir / "t.txt").string());
  char buffer[4];
  std::vector<std::string> lines;
  while (!in.end_of_file()) lines.emplace_back(in.get_line(buffer));
  EXPECT_EQ(lines, (std::vector<std::string>{"abc", "abcd", "x", "y", "", "last"}));

  test_support::write_file(dir / "c.txt", "a\r\nb");
  Input_File chars;
  chars.open((dir / "c.txt").string());
  EXPECT_EQ(chars.get_char(), 'a');
  char c;
  bool eol;
  // At a carriage return followed by a line feed, look_ahead reports end of line, and get_char
  // then passes over both.
  chars.look_ahead(c, eol);
  EXPECT_TRUE(eol);
  EXPECT_EQ(chars.get_char(), 'b');
}

TEST(TextInput, ATerminatorEndsTheLineItFollows) {
  struct Case {
    std::string contents;
    std::vector<std::string> lines;
  };
  // A terminator ends the line before it and never starts one: a trailing line end adds no empty
  // line, two in a row give one empty line, and a carriage return followed by a line feed counts
  // as one terminator.
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\n\nb", {"a", "", "b"}},
      // A carriage return alone, as classic Mac editors end their lines.
      {"a\r", {"a"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\r\r\n", {"a", ""}},
      {"\ra\n", {"", "a"}},
  };
  test_support::Temp_Dir dir;
  for (const Case& c : cases) {
    test_support::write_file(dir / "t.txt", c.contents);
    Input_File in;
    in.open((dir / "t.txt").string());
    std::vector<std::string> lines;
    while (!in.end_of_file()) lines.push_back(in.get_line());
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.contents);
    // Reading past the end raises END_ERROR rather than giving an empty line.
    EXPECT_EQ(raised([&] { in.get_line(); }), &io_exceptions::END_ERROR);
  }

  // Once part of the last line is read, the rest of it (empty) is still a line.
  for (const char* contents : {"ab\n", "ab"}) {
    test_support::write_file(dir / "t.txt", contents);
    Input_File in;
    in.open((dir / "t.txt").string());
    EXPECT_EQ(in.get_char(), 'a');
    EXPECT_EQ(in.get_char(), 'b');
    // After get_char has taken the letters, the rest of the line, even with no terminator, is
    // still a line to read, so the file is not yet at its end.
    EXPECT_FALSE(in.end_of_file()) << contents;
    EXPECT_EQ(in.get_line(), "");
    EXPECT_TRUE(in.end_of_file()) << contents;
  }
}

TEST(TextInput, PiecesOfOneLineAreMarkedAsSuch) {
  test_support::Temp_Dir dir;
  test_support::write_file(dir / "t.txt", "abcdefghij\nab\n");
  Input_File in;
  in.open((dir / "t.txt").string());
  char buffer[4];
  std::vector<std::pair<std::string, bool>> pieces;  // each piece, and whether it began a line
  while (!in.end_of_file()) {
    const bool starts = in.at_line_start();
    // at_line_start is read before get_line, so it tells whether this piece begins a line; it is
    // true only for the first piece of each.
    pieces.emplace_back(in.get_line(buffer), starts);
  }
  EXPECT_EQ(pieces, (std::vector<std::pair<std::string, bool>>{
                        {"abcd", true}, {"efgh", false}, {"ij", false}, {"ab", true}}));
}

TEST(TextInput, CharactersAndLookAhead) {
  test_support::Temp_Dir dir;
  test_support::write_file(dir / "t.txt", "ab\ncd");
  Input_File in;
  in.open((dir / "t.txt").string());
  char c;
  bool eol;
  // look_ahead shows the next character without taking it.
  in.look_ahead(c, eol);
  EXPECT_FALSE(eol);
  EXPECT_EQ(c, 'a');
  EXPECT_EQ(in.get_char(), 'a');
  EXPECT_EQ(in.get_char(), 'b');
  in.look_ahead(c, eol);
  EXPECT_TRUE(eol);
  EXPECT_EQ(in.get_char(), 'c');  // passes over the line end
  EXPECT_EQ(in.get_char(), 'd');
  EXPECT_EQ(raised([&] { in.get_char(); }), &io_exceptions::END_ERROR);
}

TEST(TextInput, MissingFileIsNameError) {
  Input_File in;
  std::string message;
  // The message names the file that could not be opened.
  EXPECT_EQ(raised([&] { in.open("/nonexistent/x.seq"); }, &message), &io_exceptions::NAME_ERROR);
  EXPECT_NE(message.find("/nonexistent/x.seq"), std::string::npos);
  Output_File out;
  // Creating a file in a folder that does not exist is also a NAME_ERROR.
  EXPECT_EQ(raised([&] { out.create("/nonexistent/dir/x.aln"); }), &io_exceptions::NAME_ERROR);
}

TEST(InputFiles, FoldersAndNamesHoldingANulAreNameErrors) {
  test_support::Temp_Dir dir;
  test_support::write_file(dir / "a", "x\n");
  const std::string folder = dir.path().string();
  // Ends in a NUL followed by b, which a C file name cannot hold.
  const std::string with_nul = (dir / "a").string() + std::string("\0b", 2);
  for (const std::string& name : {folder, with_nul}) {
    std::string message;
    Input_File text;
    EXPECT_EQ(raised([&] { text.open(name); }, &message), &io_exceptions::NAME_ERROR);
    // The message starts with the whole name, NUL included, then a colon and a blank.
    EXPECT_EQ(message.rfind(name + ": ", 0), 0u) << message;
    EXPECT_FALSE(text.is_open());
    Byte_File bytes;
    EXPECT_EQ(raised([&] { bytes.open(name); }), &io_exceptions::NAME_ERROR);
    EXPECT_FALSE(bytes.is_open());
  }
}

// A pipe named as /dev/fd/N, as a shell's process substitution gives it.
class Named_Pipe {
 public:
  // All contents are written before any reader exists, so they must fit in the pipe's buffer; the
  // write end is closed so that readers meet end of file after them.
  explicit Named_Pipe(const std::string& contents) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], contents.data(), contents.size()), ssize_t(contents.size()));
    ::close(fds[1]);
    fd_ = fds[0];
  }
  // The new pipe takes the descriptor number, and so the name, of Earlier.
  Named_Pipe(const std::string& contents, Named_Pipe& earlier) : Named_Pipe(contents) {
    ::dup2(fd_, earlier.fd_);
    ::close(fd_);
    // Earlier gives up the descriptor number, which now refers to the new pipe, so only this
    // object closes it.
    fd_ = std::exchange(earlier.fd_, -1);
  }
  ~Named_Pipe() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Naming the descriptor through /dev/fd lets the reader open the pipe as a file.
  std::string name() const { return "/dev/fd/" + std::to_string(fd_); }

 private:
  int fd_ = -1;
};

TEST(InputFiles, APipeIsReadOnceAndServedToEveryOpening) {
  Named_Pipe pipe("ab\ncd\n");
  // A pipe yields its data only once, so three text openings that see the same lines show the
  // contents from the first read are kept and served again.
  for (int opening = 1; opening <= 3; ++opening) {
    Input_File in;
    in.open(pipe.name());
    std::vector<std::string> lines;
    while (!in.end_of_file()) lines.push_back(in.get_line());
    EXPECT_EQ(lines, (std::vector<std::string>{"ab", "cd"})) << "opening " << opening;
  }
  // Byte openings get the same kept contents, byte for byte.
  for (int opening = 1; opening <= 2; ++opening) {
    Byte_File in;
    in.open(pipe.name());
    std::string bytes;
    while (!in.end_of_file()) bytes += char(in.read());
    EXPECT_EQ(bytes, "ab\ncd\n") << "opening " << opening;
  }

  // Another pipe under the same name is read afresh.
  Named_Pipe next("xy\n", pipe);
  Input_File in;
  in.open(next.name());
  // The new data under the reused name is read, not the kept contents of the first pipe.
  EXPECT_EQ(in.get_line(), "xy");
  EXPECT_TRUE(in.end_of_file());
}

TEST(TextOutput, FileIsWrittenAndReplaced) {
  test_support::Temp_Dir dir;
  const std::string name = (dir / "out.txt").string();
  // The second, shorter text leaves nothing of the first, so create replaces the file instead of
  // writing over its start.
  for (const char* text : {"first version, longer\n", "second\n"}) {
    Output_File out;
    out.create(name);
    out.put(text);
    out.close();
  }
  EXPECT_EQ(test_support::read_file(name), "second\n");
}

TEST(TextOutput, FailedWriteNamesItsFile) {
  Output_File out;
  out.create("/dev/full");
  out.put("lost");
  std::string message;
  // Writing to /dev/full fails, but the failure shows at close, not at put.
  EXPECT_EQ(raised([&] { out.close(); }, &message), &io_exceptions::DEVICE_ERROR);
  EXPECT_EQ(message.rfind("/dev/full: ", 0), 0u) << message;
}

TEST(FileIdentity, OneFileWhateverThePath) {
  test_support::Temp_Dir dir;
  test_support::write_file(dir / "a.txt", "same\n");
  test_support::write_file(dir / "copy.txt", "same\n");
  std::filesystem::create_hard_link(dir / "a.txt", dir / "hard.txt");
  std::filesystem::create_symlink("a.txt", dir / "soft.txt");
  std::filesystem::create_directory(dir / "sub");
  const std::string a = (dir / "a.txt").string();
  struct Case {
    std::string other;
    bool same;
  };
  // Paths through .., a hard link and a symbolic link all name the same file; equal contents in
  // another file do not.
  const Case cases[] = {
      {a, true},
      {(dir / "sub" / ".." / "a.txt").string(), true},
      {(dir / "hard.txt").string(), true},
      {(dir / "soft.txt").string(), true},
      {(dir / "copy.txt").string(), false},  // same contents, another file
      {(dir / "missing.txt").string(), false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(same_file(a, c.other), c.same) << c.other;
  // A missing file is not the same file as itself, since it has no identity to compare.
  EXPECT_FALSE(same_file((dir / "missing.txt").string(), (dir / "missing.txt").string()));
  EXPECT_FALSE(file_identity((dir / "missing.txt").string()).has_value());
}

TEST(ByteFiles, ReadToTheEnd) {
  test_support::Temp_Dir dir;
  test_support::write_file(dir / "b.bin", std::string("\x01\xff", 2));
  Byte_File in;
  in.open((dir / "b.bin").string());
  EXPECT_EQ(in.read(), 1);
  // Bytes come back as 0 to 255, so 0xff reads as 255, not -1.
  EXPECT_EQ(in.read(), 255);
  EXPECT_TRUE(in.end_of_file());
  EXPECT_EQ(raised([&] { in.read(); }), &io_exceptions::END_ERROR);
}

TEST(Random, SeededGeneratorsRepeatAndStayInRange) {
  Uniform_Discrete a(5, 9), b(5, 9);
  a.reset(1234);
  b.reset(1234);
  std::set<std::int64_t> seen;
  // Two generators with the same seed draw the same values, and 1000 draws from 5 to 9 reach all
  // five.
  for (int i = 0; i < 1000; ++i) {
    const auto x = a.random();
    EXPECT_EQ(x, b.random());
    EXPECT_GE(x, 5);
    EXPECT_LE(x, 9);
    seen.insert(x);
  }
  EXPECT_EQ(seen.size(), 5u);
  b.reset(1235);
  a.reset(1234);
  int same = 0;
  for (int i = 0; i < 100; ++i) same += a.random() == b.random();
  // A different seed agrees on fewer than half of 100 draws.
  EXPECT_LT(same, 50);

  // Across the whole 32-bit signed range every draw still stays within the bounds.
  Uniform_Discrete full(-2147483648LL, 2147483647LL);
  full.reset(7);
  for (int i = 0; i < 100; ++i) {
    const auto x = full.random();
    EXPECT_GE(x, -2147483648LL);
    EXPECT_LE(x, 2147483647LL);
  }
  Uniform_Discrete empty(5, 4);
  // An empty range is accepted at construction and refused only when drawing.
  EXPECT_EQ(raised([&] { empty.random(); }), &standard::CONSTRAINT_ERROR);
}

TEST(CommandLine, ArgumentsBeyondTheCountAreRefused) {
  set_command_line("zarn", {"-GLOBAL", "-S1"});
  EXPECT_EQ(argument_count(), 2);
  // Arguments are numbered from 1 and do not include the command name.
  EXPECT_EQ(argument(2), "-S1");
  EXPECT_EQ(command_name(), "zarn");
  EXPECT_EQ(raised([] { argument(3); }), &standard::CONSTRAINT_ERROR);
}
