// sequence_alignment-kernel-couple_lanes: the rounds' lanes called
// directly, 32-bit lanes at each instruction set (a set this processor
// lacks is skipped, by name), against the score-only pass of each couple
// alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "instruction_sets.h"
#include "kernel/sequence_alignment-kernel-call.h"
#include "kernel/sequence_alignment-kernel-choice.h"
#include "kernel/sequence_alignment-kernel-couple_lanes.h"
#include "path_oracle.h"

using namespace sequence_alignment;
using namespace sequence_alignment::kernel;
using choice::Instruction_Set;

namespace {

// Window 2 of Shortest to Longest codes (window 1 of 1 to 40).
template <class A>
void check_lanes(Instruction_Set set, std::uint32_t seed, int trials, std::int32_t shortest = 1,
                 std::int32_t longest = 40) {
  using Code = typename A::code_type;
  // Every lane of the pass takes its own window 2, so the lane count decides how many windows each
  // trial builds.
  const choice::Pass pass = choice::pass_of(set, choice::Lane_Width::BITS_32);
  const int lanes = choice::lanes_of(pass);
  std::mt19937 random(seed);
  for (int trial = 0; trial < trials; ++trial) {
    // Window 2 lengths come from Shortest to Longest, while window 1 always stays between 1 and 40
    // codes.
    std::uniform_int_distribution<int> length(1, 40), length2(shortest, longest), code(0, A::size - 1),
        value(-9, 9);
    std::vector<Code> a(std::size_t(length(random)));
    for (Code& x : a) x = Code(code(random));
    const std::int32_t len2 = length2(random);
    // All lanes share one length Len2, and each gets its own random codes; the call receives them
    // as bare pointers, read from index 1 as the per-lane problems below index them.
    std::vector<std::vector<Code>> b(static_cast<std::size_t>(lanes), std::vector<Code>(static_cast<std::size_t>(len2)));
    for (auto& w : b) {
      for (Code& x : w) x = Code(code(random));
    }
    typename A::matrix_type matrix;
    for (auto& row : matrix) {
      for (auto& v : row) v = value(random);
    }
    // Gap weights of either sign: the rows of the lanes follow the same
    // rules as the scalar pass, openings that reward included.
    const std::int32_t gap = std::uniform_int_distribution<int>(-12, 3)(random);
    const std::int32_t gap_length = std::uniform_int_distribution<int>(-4, 1)(random);
    // Window 1 starts at index 7, not 1, so a lane that read it from the wrong first index would
    // be caught; five codes span 7 to 11.
    const Code_Window<Code> w1{a.data(), 7, std::int32_t(7 + a.size() - 1)};
    std::vector<const Code*> windows;
    for (const auto& w : b) windows.push_back(w.data());
    for (const Method method : every_method) {
      SCOPED_TRACE("trial " + std::to_string(trial) + ", " + path_oracle::name(method));
      // The 32-bit lanes are called only for couples whose scores fit 32 bits, so a trial outside
      // that bound fails here rather than comparing overflowed scores.
      ASSERT_TRUE(bounds::scores_fit_32_bits(matrix, w1.length(), len2, gap, gap_length));
      const couple_lanes::Couples<A> couples{.codes_1 = w1,
                                             .len2 = len2,
                                             .codes_2 = windows.data(),
                                             .matrix = &matrix,
                                             .gap_weight = gap,
                                             .gap_length_weight = gap_length,
                                             .method = method};
      // The layout depends on the vector size of the set, on whether the gaps are exact, and on
      // the profile rows for the codes used, and the storage size follows from it and Len2.
      const couple_lanes::Layout layout =
          couple_lanes::layout_of(4, choice::facts(set).vector_bytes, exact_gaps(gap, gap_length),
                                  couple_lanes::profile_rows<A>(couples.codes_used));
      couple_lanes::Storage storage(couple_lanes::storage_size(layout, len2));
      // Each score is set beforehand to a value the call must overwrite, so a lane it leaves
      // unwritten shows up as a mismatch.
      std::vector<std::int64_t> scores(std::size_t(lanes), -12345);
      // The function is chosen by pass, method and exact gaps, and writes one score per lane.
      couple_lanes::function_of<A>(pass, method, exact_gaps(gap, gap_length))(couples, storage.data(), scores.data());
      for (int lane = 0; lane < lanes; ++lane) {
        const Problem<A> one{.codes_1 = w1,
                             .codes_2 = {b[std::size_t(lane)].data(), 1, len2},
                             .matrix = &matrix,
                             .gap_weight = gap,
                             .gap_length_weight = gap_length,
                             .method = method};
        // Each lane must equal the ordinary entry's score for its couple alone, with the same
        // window 1, matrix and weights.
        EXPECT_EQ(scores[std::size_t(lane)], Compute_Quality<A>(one)) << "lane " << lane;
      }
    }
  }
}

class CoupleLanes : public instruction_sets::Each_Instruction_Set {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(EveryInstructionSet, CoupleLanes, instruction_sets::every_instruction_set,
                         instruction_sets::set_name);

TEST_P(CoupleLanes, AgreeWithTheScoreOnlyPass) {
  check_lanes<Nucleic>(GetParam(), 5, 150);
  check_lanes<Protein>(GetParam(), 6, 150);
}

// Long windows of sequence 2, where a sweep asks for its rows ahead.
TEST_P(CoupleLanes, AgreeWithTheScoreOnlyPassOnLongWindows) {
  // Only six trials are run, since each fills 4100 to 4300 rows per lane.
  check_lanes<Nucleic>(GetParam(), 7, 6, 4100, 4300);
  check_lanes<Protein>(GetParam(), 8, 6, 4100, 4300);
}
