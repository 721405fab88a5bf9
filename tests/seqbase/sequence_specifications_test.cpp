// sequence_specifications: the alphabets and their conversions, against the letter tables.
#include <gtest/gtest.h>

#include "test_support.h"

#include <string>

#include "sequence_specifications.h"

using namespace sequence_specifications;


TEST(Alphabets, NucleotideConversions) {
  // Each code is the position of its letter in this string, so 'A' is 0 and 'N' is 14; lower case
  // converts to the same code, while images and To_Nucleotide_Char give upper case.
  const std::string letters = "ATGCSWRYKMBVHDN";
  for (std::size_t code = 0; code < letters.size(); ++code) {
    const char upper = letters[code];
    const char lower = char(upper - 'A' + 'a');
    EXPECT_EQ(int(To_Nucleotide(upper)), int(code)) << upper;
    EXPECT_EQ(int(To_Nucleotide(lower)), int(code)) << lower;
    EXPECT_EQ(Nucleotide_Image(Nucleotide(code)), upper);
    EXPECT_EQ(To_Nucleotide_Char(lower), upper);
  }
  // U and T share the code T, so an image of that code is 'T', but To_Nucleotide_Char keeps the
  // letter as 'U', only in upper case.
  for (char c : {'U', 'u', 'T', 't'}) EXPECT_EQ(To_Nucleotide(c), Nucleotide::T) << c;
  EXPECT_EQ(To_Nucleotide_Char('u'), 'U');
  // Image gives the quoted literal, not the bare letter.
  EXPECT_EQ(Image(Nucleotide::G), "'G'");

  // Every character outside the table raises UNKNOWN_NUCLEOTIDE, the NUL and a byte above 127
  // included; the two conversions raise from different places.
  for (char c : {'x', 'E', 'j', '*', ' ', '1', '\0', char(0xC3)}) {
    EXPECT_EQ(test_support::raised([c] { To_Nucleotide(c); }),
              "SEQUENCE_SPECIFICATIONS.UNKNOWN_NUCLEOTIDE sequence_specifications:109");
    EXPECT_EQ(test_support::raised([c] { To_Nucleotide_Char(c); }),
              "SEQUENCE_SPECIFICATIONS.UNKNOWN_NUCLEOTIDE sequence_specifications:44");
  }
  // 15 is one past N, the last code.
  EXPECT_EQ(test_support::raised([] { Nucleotide_Image(Nucleotide(15)); }),
            "SEQUENCE_SPECIFICATIONS.UNKNOWN_NUCLEOTIDE sequence_specifications:131");
}

TEST(Alphabets, AminoAcidConversions) {
  // There are 24 codes, with '*' last at 23; '*' has no lower case, so the lower-case checks skip
  // it.
  const std::string letters = "ABCDEFGHIKLMNPQRSTVWXYZ*";
  for (std::size_t code = 0; code < letters.size(); ++code) {
    const char upper = letters[code];
    EXPECT_EQ(int(To_Amino_Acid(upper)), int(code)) << upper;
    EXPECT_EQ(Amino_Acid_Image(Amino_Acid(code)), upper);
    if (upper != '*') {
      const char lower = char(upper - 'A' + 'a');
      EXPECT_EQ(int(To_Amino_Acid(lower)), int(code)) << lower;
      EXPECT_EQ(To_Amino_Acid_Char(lower), upper);
    }
  }
  EXPECT_EQ(To_Amino_Acid('b'), Amino_Acid::B);
  EXPECT_EQ(To_Amino_Acid_Char('*'), '*');
  // J, O and U are refused in both cases, as are digits and '-'.
  for (char c : {'J', 'o', 'U', 'j', 'O', 'u', '1', '-'}) {
    EXPECT_EQ(test_support::raised([c] { To_Amino_Acid(c); }),
              "SEQUENCE_SPECIFICATIONS.UNKNOWN_AMINO_ACID sequence_specifications:162");
    EXPECT_EQ(test_support::raised([c] { To_Amino_Acid_Char(c); }),
              "SEQUENCE_SPECIFICATIONS.UNKNOWN_AMINO_ACID sequence_specifications:75");
  }
  // 24 is one past '*', the last code.
  EXPECT_EQ(test_support::raised([] { Amino_Acid_Image(Amino_Acid(24)); }),
            "SEQUENCE_SPECIFICATIONS.UNKNOWN_AMINO_ACID sequence_specifications:193");
}

TEST(Alphabets, LetterSetsOfTheReaders) {
  int nucleotide_chars = 0, amino_acid_chars = 0;
  // All 256 char values are counted. The reader sets are narrower than what the conversions
  // accept, so 'R' converts but is not a nucleotide character here.
  for (int c = 0; c < 256; ++c) {
    nucleotide_chars += Is_Nucleotide_Char(char(c));
    amino_acid_chars += Is_Amino_Acid_Char(char(c));
  }
  EXPECT_EQ(nucleotide_chars, 12);
  EXPECT_EQ(amino_acid_chars, 47);
  EXPECT_FALSE(Is_Nucleotide_Char('R'));  // convertible, but not kept from files
  EXPECT_TRUE(Is_Nucleotide_Char('n'));
  EXPECT_TRUE(Is_Nucleotide_Char('u'));
  EXPECT_FALSE(Is_Amino_Acid_Char('u'));
  EXPECT_FALSE(Is_Amino_Acid_Char(' '));
  EXPECT_TRUE(Is_Amino_Acid_Char('*'));
  EXPECT_TRUE(Is_Amino_Acid_Char('x'));
  // Only the space is a blank, and a tab is not one.
  EXPECT_TRUE(Is_Blank(' '));
  EXPECT_FALSE(Is_Blank('\t'));
}

TEST(Alphabets, FindChar) {
  // The index comes in the source's own bounds: Plain_View("a:bc", 5) spans 5..8, so ':' is found
  // at 6.
  bool found;
  std::int32_t index;
  Find_Char('>', ">seq", found, index);
  EXPECT_TRUE(found);
  EXPECT_EQ(index, 1);
  Find_Char(':', strlib::Plain_View("a:bc", 5), found, index);
  EXPECT_TRUE(found);
  EXPECT_EQ(index, 6);
  // When nothing is found, the index is 8, the last one, for "a:bc" at 5, and 3 for an empty view
  // that starts at 3.
  Find_Char('z', strlib::Plain_View("a:bc", 5), found, index);
  EXPECT_FALSE(found);
  EXPECT_EQ(index, 8);
  Find_Char('z', strlib::Plain_View("", 3), found, index);
  EXPECT_FALSE(found);
  EXPECT_EQ(index, 3);
}

TEST(Alphabets, LiteralNames) {
  // Image of each enumeration gives the literal's name as a C string.
  EXPECT_STREQ(Image(Sequence_Model::PROTEIN), "PROTEIN");
  EXPECT_STREQ(Image(Sequence_Model::NO), "NO");
  EXPECT_STREQ(Image(Sequence_Format::DNA_STRIDER), "DNA_STRIDER");
  EXPECT_STREQ(Image(Sequence_Format::UNKNOWN), "UNKNOWN");
  EXPECT_STREQ(Image(Strand::CRICK), "CRICK");
}
