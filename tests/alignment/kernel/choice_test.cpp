// sequence_alignment-kernel-choice: its table of passes, which passes this
// processor runs and which the fills and the rounds choose, against the
// instruction sets the processor reports and the bounds of the lanes; a pass
// asked for beyond them is refused by the calls that take it.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "kernel/sequence_alignment-kernel-call.h"
#include "kernel/sequence_alignment-kernel-choice.h"
#include "kernel/sequence_alignment-kernel-scalar.h"
#include "sequence_alignment-utils.h"
#include "test_support.h"

using namespace sequence_alignment;
using namespace sequence_alignment::kernel;

namespace {

using choice::Instruction_Set;
using choice::Lane_Width;
using choice::Pass;

// Forty identical residues scoring Match a pair.
struct Identical {
  std::vector<sequence_specifications::Nucleotide> codes =
      std::vector<sequence_specifications::Nucleotide>(40, sequence_specifications::Nucleotide(2));
  Nucleic::matrix_type matrix;
  explicit Identical(std::int32_t match) : matrix(utils::Default_Nucleic_Matrix(match, -match)) {}
  Problem<Nucleic> problem(Method method) const {
    return {.codes_1 = {codes.data(), 1, std::int32_t(codes.size())},
            .codes_2 = {codes.data(), 1, std::int32_t(codes.size())},
            .matrix = &matrix,
            .gap_weight = -10,
            .gap_length_weight = -2,
            .method = method};
  }
};

}  // namespace

// Every pass once in the table, each named, its set and width found again
// by name; the fastest first, as the choices read it.
TEST(Choice, OneTableNamesEveryPass) {
  std::set<Pass> seen;
  std::set<std::string> names;
  for (const choice::Pass_Facts& f : choice::passes) {
    seen.insert(f.pass);
    names.insert(f.name);
    EXPECT_EQ(&choice::facts(f.pass), &f) << f.name;
    if (f.width != Lane_Width::SCALAR) {
      EXPECT_EQ(choice::pass_of(f.set, f.width), f.pass) << f.name;
    }
  }
  EXPECT_EQ(seen.size(), std::size(choice::passes));
  EXPECT_EQ(names.size(), std::size(choice::passes));
  EXPECT_EQ(choice::passes[0].pass, Pass::avx512_16);
  EXPECT_EQ(choice::lanes_of(Pass::avx512_16), 32);
  EXPECT_EQ(choice::lanes_of(Pass::generic_32), 4);
  EXPECT_EQ(choice::lanes_of(Pass::scalar), 1);
}

TEST(Choice, TheScalarAndGenericPassesRunEverywhere) {
  for (const Pass pass : {Pass::scalar, Pass::generic_32, Pass::generic_16}) {
    EXPECT_TRUE(choice::runs(pass)) << choice::facts(pass).name;
  }
  for (const choice::Pass_Facts& f : choice::passes) {
    if (f.width != Lane_Width::SCALAR) {
      EXPECT_EQ(choice::runs(f.pass), choice::runs(f.set)) << f.name;
    }
  }
}

TEST(Choice, TheFillsRunOnThisProcessorsWidestSet) {
  EXPECT_TRUE(choice::runs(choice::widest()));
  for (const choice::Set_Facts& set : choice::instruction_sets) {
    if (choice::runs(set.set)) {
      EXPECT_GE(int(choice::widest()), int(set.set));
    }
  }
  const Identical fits_16(100), fits_32(1000);
  for (const Method method : every_method) {
    const Problem<Nucleic> p = fits_16.problem(method), q = fits_32.problem(method);
    EXPECT_EQ(choice::fill_pass(fits_16.matrix, Frame(p)), choice::pass_of(choice::widest(), Lane_Width::BITS_16));
    EXPECT_EQ(choice::fill_pass(fits_32.matrix, Frame(q)), choice::pass_of(choice::widest(), Lane_Width::BITS_32));
    EXPECT_EQ(choice::rounds_pass(p), choice::pass_of(choice::widest(), Lane_Width::BITS_16));
    EXPECT_EQ(choice::rounds_pass(q), choice::pass_of(choice::widest(), Lane_Width::BITS_32));
  }
}

// A fill pass asked for is refused where the processor lacks its set or the
// call's values may not fit its lanes; the scalar pass takes any call.
TEST(Choice, FillPassesAskedForAreRefusedBeyondTheProcessorOrTheBound) {
  const Identical c(1000);  // beyond 16 bits, within 32
  const Problem<Nucleic> p = c.problem(Method::LOCAL);
  const std::int32_t expected = std::int32_t(scalar::quality<Nucleic, std::int64_t>(p, Frame(p)));
  EXPECT_EQ(Compute_Quality(p, Pass::scalar), expected);
  for (const choice::Set_Facts& set : choice::instruction_sets) {
    SCOPED_TRACE(set.name);
    if (choice::runs(set.set)) {
      EXPECT_EQ(Compute_Quality(p, choice::pass_of(set.set, Lane_Width::BITS_32)), expected);
      EXPECT_EQ(test_support::raised([&] { Compute_Quality(p, choice::pass_of(set.set, Lane_Width::BITS_16)); }),
                "CONSTRAINT_ERROR fill beyond the bound of the pass's lanes");
    } else {
      EXPECT_EQ(test_support::raised([&] { Compute_Quality(p, choice::pass_of(set.set, Lane_Width::BITS_32)); }),
                "CONSTRAINT_ERROR fill pass not available on this processor");
    }
  }
}

TEST(Choice, RoundsPassesTheProcessorLacksAreRefused) {
  const Identical c(10);
  const Problem<Nucleic> problem = c.problem(Method::LOCAL);
  for (const choice::Pass_Facts& f : choice::passes) {
    if (choice::runs(f.pass)) continue;
    EXPECT_EQ(test_support::raised([&] { Rounds<Nucleic> refused(problem, f.pass); }),
              "CONSTRAINT_ERROR rounds pass not available on this processor")
        << f.name;
  }
}
