// sequence_specifications-basic's sequence record, against hand-made records.
#include <gtest/gtest.h>

#include "test_support.h"

#include <string>
#include <vector>

#include "sequence_specifications-basic.h"

using namespace sequence_specifications;
using namespace sequence_specifications::basic;

namespace {


// Builds a string whose indices run from First to First + size - 1 and fills them in order;
// text("GTA", 3) gives bounds 3..5 with s(3) = 'G', and empty letters give bounds First..First-1.
strlib::String_Pointer text(std::string_view letters, std::int32_t first = 1) {
  strlib::String_Pointer s = strlib::String_Pointer::make(first, std::int32_t(first + letters.size() - 1));
  for (std::size_t i = 0; i < letters.size(); ++i) s(std::int32_t(first + i)) = letters[i];
  return s;
}

// Same as text but for nucleotide codes: each int is cast straight to Nucleotide, so the values
// are numeric codes, not letters; codes({2, 1, 0}, 3) fills indices 3..5.
Nucleotide_Array codes(std::vector<int> values, std::int32_t first = 1) {
  Nucleotide_Array a = Nucleotide_Array::make(first, std::int32_t(first + values.size() - 1));
  for (std::size_t i = 0; i < values.size(); ++i) a(std::int32_t(first + i)) = Nucleotide(values[i]);
  return a;
}

// Collects the codes in index order through span(), so the comparisons below ignore the bounds,
// which are checked apart with first().
std::vector<int> values_of(const Nucleotide_Array& a) {
  std::vector<int> v;
  for (Nucleotide n : a.span()) v.push_back(int(n));
  return v;
}

// A DNA record with Text at 1..n and Length n; Nucleotides stays null and First and Last keep
// their defaults of -1.
SEQUENCE_DATA dna(std::string_view letters) {
  SEQUENCE_DATA s;
  s.Model = Sequence_Model::DNA;
  s.Text = text(letters);
  s.Length = std::int32_t(letters.size());
  return s;
}

}  // namespace

// A default record has every pointer null, Model NO, Format UNKNOWN, Length 0, and First and Last
// both -1.
TEST(SequenceRecord, Defaults) {
  const SEQUENCE_DATA s;
  EXPECT_TRUE(s.Name.is_null());
  EXPECT_TRUE(s.Identifier.is_null());
  EXPECT_EQ(s.Model, Sequence_Model::NO);
  EXPECT_EQ(s.Format, Sequence_Format::UNKNOWN);
  EXPECT_EQ(s.Length, 0);
  EXPECT_TRUE(s.Text.is_null());
  EXPECT_TRUE(s.Nucleotides.is_null());
  EXPECT_TRUE(s.Amino_Acids.is_null());
  EXPECT_EQ(s.First, -1);
  EXPECT_EQ(s.Last, -1);
  // Bounds 1..3 give three default records, and list(3) reaching the last one shows that the upper
  // bound is inclusive.
  const Sequence_Data_Array list(1, 3);
  EXPECT_EQ(list.length(), 3);
  EXPECT_EQ(list(3).First, -1);
  // A default array is null, but bounds 1..0 give an empty array that is not null, so empty and
  // null stay two separate states.
  EXPECT_TRUE(Sequence_Data_Array().is_null());
  EXPECT_FALSE(Sequence_Data_Array(1, 0).is_null());
}

// Reversing, complementing and building codes need a nucleic model, so PROTEIN and NO both raise
// NOT_NUCLEOTIDIC; each operation raises from its own place, so the three messages differ.
TEST(SequenceRecord, NucleicOperationsRefuseOtherModels) {
  for (Sequence_Model model : {Sequence_Model::PROTEIN, Sequence_Model::NO}) {
    SEQUENCE_DATA s = dna("ACGT");
    s.Model = model;
    EXPECT_EQ(test_support::raised([&] { s.Reverse_Sequence(); }),
              "SEQUENCE_SPECIFICATIONS.NOT_NUCLEOTIDIC sequence_specifications-basic:83");
    EXPECT_EQ(test_support::raised([&] { s.Complement_Sequence(); }),
              "SEQUENCE_SPECIFICATIONS.NOT_NUCLEOTIDIC sequence_specifications-basic:126");
    EXPECT_EQ(test_support::raised([&] { s.Build_Nucleotides(); }),
              "SEQUENCE_SPECIFICATIONS.NOT_NUCLEOTIDIC sequence_specifications-basic:141");
    // The refusal comes before any change, so the text is still in its first order and alphabet.
    EXPECT_EQ(s.Text.view(), "ACGT");  // untouched
  }
  // Building amino acids from a DNA record raises NOT_PROTEINIC, while Build_Text under model NO
  // raises NOT_IMPLEMENTED, not an alphabet error.
  SEQUENCE_DATA s = dna("ACGT");
  EXPECT_EQ(test_support::raised([&] { s.Build_Amino_Acids(); }),
            "SEQUENCE_SPECIFICATIONS.NOT_PROTEINIC sequence_specifications-basic:168");
  s.Model = Sequence_Model::NO;
  EXPECT_EQ(test_support::raised([&] { s.Build_Text(); }),
            "SEQUENCE_SPECIFICATIONS.NOT_IMPLEMENTED sequence_specifications-basic:243");
}

// A whole sequence is reversed in place and keeps its bounds 1..5; a single letter comes back
// unchanged.
TEST(SequenceRecord, ReverseInPlaceAndMirrored) {
  SEQUENCE_DATA s = dna("ACGTN");
  s.Reverse_Sequence();
  EXPECT_EQ(s.Text.view(), "NTGCA");
  EXPECT_EQ(s.Text.first(), 1);

  SEQUENCE_DATA one = dna("A");
  one.Reverse_Sequence();
  EXPECT_EQ(one.Text.view(), "A");

  // A range 3..5 of a sequence of 10 maps onto 6..8, counted from the other end.
  SEQUENCE_DATA part;
  // A working range First..Last = 3..5 inside a sequence of Length 10, with Text and Nucleotides
  // carrying that range's bounds, 3..5.
  part.Model = Sequence_Model::RNA;
  part.Length = 10;
  part.Text = text("GTA", 3);
  part.Nucleotides = codes({2, 1, 0}, 3);
  part.First = 3;
  part.Last = 5;
  // Index i maps to Length + 1 - i, so 3 goes to 8 and 5 goes to 6: the new bounds are 6..8, and
  // the 'G' that stood at 3 now stands at 8.
  part.Reverse_Sequence();
  EXPECT_EQ(part.Text.first(), 6);
  EXPECT_EQ(part.Text.last(), 8);
  EXPECT_EQ(part.Text.view(), "ATG");
  EXPECT_EQ(part.Text(8), 'G');
  EXPECT_EQ(part.Nucleotides.first(), 6);
  // The codes for G, T, A (2, 1, 0) are reversed to 0, 1, 2 on the same remapped bounds 6..8.
  EXPECT_EQ(values_of(part.Nucleotides), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(part.First, 3);  // the working range is the caller's to move
  // Only the arrays move; the sequence's total Length is untouched.
  EXPECT_EQ(part.Length, 10);
}

TEST(SequenceRecord, Complement) {
  // Text and Nucleotides are complemented each on its own: the text has seven letters and the
  // codes six, and nothing checks one against the other.
  SEQUENCE_DATA s = dna("ACGTNUR");
  s.Nucleotides = codes({0, 1, 2, 3, 6, 14});
  s.Complement_Sequence();
  // U pairs as T does, as its code already shows.
  EXPECT_EQ(s.Text.view(), "TGCANAR");
  // Codes 0..3 are A, T, G, C, so A and T swap, as do G and C, while the ambiguous R (6) and N
  // (14) stay as they are.
  EXPECT_EQ(values_of(s.Nucleotides), (std::vector<int>{1, 0, 3, 2, 6, 14}));

  // Lower-case letters come back unchanged, so only upper-case letters are complemented in the
  // text.
  SEQUENCE_DATA lower = dna("acgtu");
  lower.Complement_Sequence();
  EXPECT_EQ(lower.Text.view(), "acgtu");

  // AUGGCU reversed is UCGGUA; complementing then writes A for U, C for G, G for C and T for A,
  // giving AGCCAT, so an RNA record still gets T.
  SEQUENCE_DATA rna = dna("AUGGCU");
  rna.Model = Sequence_Model::RNA;
  rna.Reverse_Sequence();
  rna.Complement_Sequence();
  EXPECT_EQ(rna.Text.view(), "AGCCAT");

  // Reverse then complement of AACG gives CGTT, whichever comes first.
  SEQUENCE_DATA a, b;
  // Only Nucleotides is set and Text is null, so both operations work on whichever form is
  // present; AACG is codes 0, 0, 3, 2.
  for (SEQUENCE_DATA* r : {&a, &b}) {
    r->Model = Sequence_Model::DNA;
    r->Length = 4;
    r->Nucleotides = codes({0, 0, 3, 2});
  }
  a.Reverse_Sequence();
  a.Complement_Sequence();
  b.Complement_Sequence();
  b.Reverse_Sequence();
  // Reversing gives GCAA (2, 3, 0, 0), and complementing that gives CGTT (3, 2, 1, 1).
  EXPECT_EQ(values_of(a.Nucleotides), (std::vector<int>{3, 2, 1, 1}));
  EXPECT_EQ(values_of(a.Nucleotides), values_of(b.Nucleotides));
}

TEST(SequenceRecord, BuildersKeepBoundsAndRefuseBadLetters) {
  // ACU becomes codes 0, 3, 1 because U takes T's code; Build_Text then writes T, so the U is not
  // brought back.
  SEQUENCE_DATA s = dna("ACU");
  s.Model = Sequence_Model::RNA;
  s.Build_Nucleotides();
  EXPECT_EQ(values_of(s.Nucleotides), (std::vector<int>{0, 3, 1}));
  s.Build_Text();
  EXPECT_EQ(s.Text.view(), "ACT");

  // The bad letter X raises, and the codes that were there before ({0}) are dropped rather than
  // kept.
  SEQUENCE_DATA bad = dna("AXG");
  bad.Nucleotides = codes({0});
  EXPECT_EQ(test_support::raised([&] { bad.Build_Nucleotides(); }),
            "SEQUENCE_SPECIFICATIONS.NOT_NUCLEOTIDIC sequence_specifications-basic:160");
  EXPECT_TRUE(bad.Nucleotides.is_null());

  // With a null or empty text, Build_Nucleotides returns without touching the existing codes.
  SEQUENCE_DATA keep;
  keep.Model = Sequence_Model::DNA;
  keep.Nucleotides = codes({2, 2});
  keep.Build_Nucleotides();  // null text: the old codes stay
  EXPECT_EQ(values_of(keep.Nucleotides), (std::vector<int>{2, 2}));
  keep.Text = strlib::String_Pointer::make(1, 0);
  keep.Build_Nucleotides();  // empty text: likewise
  EXPECT_EQ(values_of(keep.Nucleotides), (std::vector<int>{2, 2}));

  // The protein text at 4..6 gives amino acids on the same bounds, with '*' at 6 as STOP;
  // rebuilding the text writes upper case on those bounds, so lower-case input is accepted.
  SEQUENCE_DATA protein;
  protein.Model = Sequence_Model::PROTEIN;
  protein.Text = text("mk*", 4);
  protein.Build_Amino_Acids();
  EXPECT_EQ(protein.Amino_Acids.first(), 4);
  EXPECT_EQ(protein.Amino_Acids(6), Amino_Acid::STOP);
  protein.Text.reset();
  protein.Build_Text();
  EXPECT_EQ(protein.Text.view(), "MK*");
  EXPECT_EQ(protein.Text.first(), 4);
  // 'J' is not an amino-acid letter: the build raises and leaves Amino_Acids null, not at its
  // former value.
  protein.Text = text("MJ");
  EXPECT_EQ(test_support::raised([&] { protein.Build_Amino_Acids(); }),
            "SEQUENCE_SPECIFICATIONS.NOT_PROTEINIC sequence_specifications-basic:187");
  EXPECT_TRUE(protein.Amino_Acids.is_null());

  SEQUENCE_DATA bad_codes;
  // Code 20 lies past the fifteen nucleotide codes 0..14, so Build_Text raises and drops the old
  // text instead of keeping it.
  bad_codes.Model = Sequence_Model::DNA;
  bad_codes.Text = text("old");
  bad_codes.Nucleotides = codes({0, 20});
  EXPECT_EQ(test_support::raised([&] { bad_codes.Build_Text(); }),
            "SEQUENCE_SPECIFICATIONS.NOT_NUCLEOTIDIC sequence_specifications-basic:211");
  EXPECT_TRUE(bad_codes.Text.is_null());
  // Build_Text picks its alphabet from the model: under PROTEIN it reads Amino_Acids, and 30 lies
  // past the last code, 23, so it raises NOT_PROTEINIC.
  bad_codes.Model = Sequence_Model::PROTEIN;
  bad_codes.Amino_Acids = Amino_Acid_Array::make(1, 1);
  bad_codes.Amino_Acids(1) = Amino_Acid(30);
  EXPECT_EQ(test_support::raised([&] { bad_codes.Build_Text(); }),
            "SEQUENCE_SPECIFICATIONS.NOT_PROTEINIC sequence_specifications-basic:235");
}

TEST(SequenceRecord, ClearKeepsIdentifierAndFormat) {
  // Clear resets the name, the sequence arrays, the model, the length and the range to their
  // defaults, but keeps Identifier and Format.
  SEQUENCE_DATA s = dna("ACGT");
  s.Name = strlib::To_Pointer("x.seq");
  s.Identifier = strlib::To_Pointer("x");
  s.Format = Sequence_Format::GCG;
  s.Nucleotides = codes({0});
  s.First = 1;
  s.Last = 4;
  s.Clear();
  EXPECT_TRUE(s.Name.is_null());
  EXPECT_TRUE(s.Text.is_null());
  EXPECT_TRUE(s.Nucleotides.is_null());
  EXPECT_EQ(s.Identifier.view(), "x");
  EXPECT_EQ(s.Format, Sequence_Format::GCG);
  EXPECT_EQ(s.Model, Sequence_Model::NO);
  EXPECT_EQ(s.Length, 0);
  EXPECT_EQ(s.First, -1);
  EXPECT_EQ(s.Last, -1);
}

TEST(SequenceRecord, StrandLetters) {
  // Each strand has a one-letter form: W, C or B.
  EXPECT_EQ(Strand_Letter(Strand::WATSON), 'W');
  EXPECT_EQ(Strand_Letter(Strand::CRICK), 'C');
  EXPECT_EQ(Strand_Letter(Strand::BOTH), 'B');
}
