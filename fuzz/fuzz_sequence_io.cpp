// Any file, read under every type and format (detection included), ends in
// a record or an exception, never a crash.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "platform/exceptions.h"
#include "platform/text_io.h"
#include "sequence_io.h"

using namespace sequence_specifications;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz_input::as_file(data, size);
  platform::Standard_Output_Capture quiet;
  // Every model is crossed with every format and both storage modes, giving 3 × 5 × 2 = 30 reads
  // of the same file per input.
  for (Sequence_Model model : {Sequence_Model::NO, Sequence_Model::DNA, Sequence_Model::PROTEIN}) {
    for (Sequence_Format format :
         {Sequence_Format::UNKNOWN, Sequence_Format::PLAIN_ASCII, Sequence_Format::DNA_STRIDER,
          Sequence_Format::GCG, Sequence_Format::GENBANK}) {
      for (bool as_text : {true, false}) {
        // A fresh record for each read keeps one combination's result out of the next.
        basic::SEQUENCE_DATA seq;
        try {
          sequence_io::Read_Sequence(path, seq, model, format, as_text);
          // The store that must hold the residues: Text when read as text, else Amino_Acids for a
          // protein record and Nucleotides otherwise.
          const std::int32_t stored = as_text ? seq.Text.length()
                                      : seq.Model == Sequence_Model::PROTEIN ? seq.Amino_Acids.length()
                                                                              : seq.Nucleotides.length();
          // A read that raises nothing must leave a consistent record; anything else traps, so the
          // fuzzer reports it as a crash.
          if (seq.Length < 0 || seq.Last != seq.Length || stored != seq.Length) __builtin_trap();
        } catch (const platform::Error&) {
        }
      }
    }
  }
  return 0;
}
