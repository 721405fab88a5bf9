/*
 * Checks that two sequences share a model and carry residues of that model, fills any unset window
 * bound with the sequence's own bound, and refuses windows of fewer than two residues. It builds
 * the score matrix for DNA or protein, either the default or one read by name, and runs the kernel
 * on the two windows through align_windows. When randomisation rounds are asked for, their shuffle
 * statistics come back alongside. Drive then stamps every result with those statistics, a z-score
 * and significance, both sequence identifiers, strands, model and matrix name.
 */
#include "sequence_alignment-drivers.h"

#include <cmath>
#include <utility>

#include "alignment_random.h"
#include "kernel/sequence_alignment-kernel-call.h"
#include "sequence_alignment-utils.h"

namespace sequence_alignment::drivers {

namespace {

// Turns a caller's bounds into a kernel window: a pointer to residue First together with First and
// Last.
template <class Code>
utils::Code_Window<Code> window(const platform::Heap_Array<Code>& codes, std::int32_t first, std::int32_t last) {
  // The caller keeps windows inside the sequences; a window that is not
  // would be read out of bounds.
  if (first < codes.first() || last > codes.last()) {
    // Raised before any pointer is taken, so a bound outside the sequence never reaches the
    // kernel.
    platform::raise(standard::CONSTRAINT_ERROR, "alignment window outside the sequence");
  }
  return {&codes(first), first, last};
}

// Aligns the windows, then, when asked, realigns window 1 with shuffled
// copies of window 2.
template <class A, class Matrix>
alignment_results::Alignment_Array_Access align_windows(const platform::Heap_Array<typename A::code_type>& codes_1,
                                                        const platform::Heap_Array<typename A::code_type>& codes_2,
                                                        const Matrix& matrix, const Driver_Call& call,
                                                        const kernel::Error_Context& context,
                                                        alignment_random::Shuffle_Statistics& statistics) {
  const kernel::Problem<A> problem{.codes_1 = window(codes_1, call.start_1, call.stop_1),
                                   .codes_2 = window(codes_2, call.start_2, call.stop_2),
                                   .matrix = &matrix,
                                   .gap_weight = call.gap_weight,
                                   .gap_length_weight = call.gap_length_weight,
                                   .method = call.method};
  const kernel::Path_Settings settings{.match_weight = call.match_weight,
                                       .mismatch_weight = call.mismatch_weight,
                                       .backward = call.backward,
                                       .building = call.building,
                                       .optimize = call.optimize,
                                       .similarity_threshold = call.similarity_threshold};
  auto results = kernel::Compute_Alignments<A>(problem, settings, context);
  // Reset first, so that without rounds Drive sees the reset statistics rather than what the
  // caller passed in.
  statistics = {};
  // The rounds reuse the same problem, so shuffled scores come from the same windows, matrix, gaps
  // and method as the real score.
  if (call.randomization >= 1) statistics = alignment_random::Shuffled_Qualities(problem, call.randomization);
  return results;
}

}  // namespace

alignment_results::Alignment_Array_Access Drive(const sequence_specifications::basic::SEQUENCE_DATA& seq_1,
                                                const sequence_specifications::basic::SEQUENCE_DATA& seq_2,
                                                Driver_Call call, const Driver_Places& places) {
  using sequence_specifications::Sequence_Model;
  // Every refusal raises with the caller's unit and the place number passed in, taken from
  // Driver_Places.
  const auto refuse = [&](const platform::Exception_Id& id, int place) {
    platform::raise(id, platform::place(places.unit, place));
  };
  const Sequence_Model model = seq_1.Model;
  // Checked first: every later test and branch reads the model of seq_1 alone.
  if (model != seq_2.Model) refuse(INCONSISTENT_MODEL, places.models_differ);
  if (model == Sequence_Model::NO) refuse(sequence_specifications::NOT_IMPLEMENTED, places.model_no);
  // Decides whether first_of and last_of read the nucleotide or the amino-acid bounds.
  const bool nucleic = sequence_specifications::Is_Nucleic(model);
  if (nucleic && (seq_1.Nucleotides.is_null() || seq_2.Nucleotides.is_null())) {
    refuse(INVALID_FORMAT, places.no_nucleotides);
  }
  if (model == Sequence_Model::PROTEIN && (seq_1.Amino_Acids.is_null() || seq_2.Amino_Acids.is_null())) {
    refuse(INVALID_FORMAT, places.no_amino_acids);
  }

  const auto first_of = [&](const sequence_specifications::basic::SEQUENCE_DATA& seq) {
    return nucleic ? seq.Nucleotides.first() : seq.Amino_Acids.first();
  };
  const auto last_of = [&](const sequence_specifications::basic::SEQUENCE_DATA& seq) {
    return nucleic ? seq.Nucleotides.last() : seq.Amino_Acids.last();
  };
  // Defaults are filled in before the range test, so an unset window covers the whole sequence.
  if (call.start_1 == Unset_Position) call.start_1 = first_of(seq_1);
  if (call.stop_1 == Unset_Position) call.stop_1 = last_of(seq_1);
  if (call.start_2 == Unset_Position) call.start_2 = first_of(seq_2);
  if (call.stop_2 == Unset_Position) call.stop_2 = last_of(seq_2);
  // Start must lie strictly before Stop: start 5 with stop 5 is refused, as is start 6 with stop
  // 5.
  if (call.start_1 >= call.stop_1 || call.start_2 >= call.stop_2) refuse(INCONSISTENT_RANGE, places.range);

  alignment_random::Shuffle_Statistics statistics;
  alignment_results::Alignment_Array_Access results;
  if (model == Sequence_Model::DNA) {
    // With no matrix name, the default is built from the match and mismatch weights; the protein
    // default at 646 takes no weights.
    const utils::Nucleic_Score_Matrix matrix =
        call.matrix_name.empty() ? utils::Default_Nucleic_Matrix(call.match_weight, call.mismatch_weight)
                                 : utils::Read_Nucleic_Matrix(call.matrix_name);
    results = align_windows<kernel::Nucleic>(seq_1.Nucleotides, seq_2.Nucleotides, matrix, call, places.nucleic(),
                                             statistics);
  } else if (model == Sequence_Model::PROTEIN) {
    const utils::Protein_Score_Matrix matrix =
        call.matrix_name.empty() ? utils::Default_Protein_Matrix() : utils::Read_Protein_Matrix(call.matrix_name);
    results = align_windows<kernel::Protein>(seq_1.Amino_Acids, seq_2.Amino_Acids, matrix, call, places.protein(),
                                             statistics);
  } else {
    // Any model that passes the checks above but is neither DNA nor PROTEIN lands here.
    refuse(sequence_specifications::NOT_IMPLEMENTED, places.rna);
  }

  // Runs once per result in the array, from first to last.
  for (std::int32_t k = results->first(); k <= results->last(); ++k) {
    alignment_results::Alignment& r = *(*results)(k);
    r.Quality_Mean = statistics.mean;
    r.Quality_Std = statistics.std_dev;
    // A zero spread gives no z-score, so both z-score and significance are set to 0. Example:
    // Quality 50, mean 40, spread 5 gives |50 − 40| / 5 = 2.
    if (statistics.std_dev != 0.0f) {
      r.Quality_Z_Score = std::fabs(float(r.Quality) - statistics.mean) / statistics.std_dev;
      r.Quality_Significance = alignment_random::Significance(r.Quality_Z_Score);
    } else {
      r.Quality_Z_Score = 0.0f;
      r.Quality_Significance = 0.0f;
    }
    r.Name_1 = strlib::Copy_String(seq_1.Identifier, std::move(r.Name_1));
    r.Name_2 = strlib::Copy_String(seq_2.Identifier, std::move(r.Name_2));
    r.Strand_1 = sequence_specifications::Strand::WATSON;
    r.Strand_2 = sequence_specifications::Strand::WATSON;
    // The models are equal by now, so seq_1's stands for both.
    r.Model = seq_1.Model;
    r.Matrix_Name = strlib::Copy_Non_Empty(call.matrix_name, std::move(r.Matrix_Name));
  }
  return results;
}

}  // namespace sequence_alignment::drivers
