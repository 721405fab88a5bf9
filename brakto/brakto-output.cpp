/*
 * Writes a record's working range First..Last as a fragment file or a GCG-style file. Each Write_
 * function checks its input first and opens the file through open_whole_or_nothing, using the
 * caller's Opener or Output_File::create. It then fills the file with the matching Put_ layout and
 * closes it. The Put_ functions and GCG_Header also work on their own, on a file already open.
 * Residues are read in place from Text through residues(), which relies on bounds already checked.
 */
#include "brakto-output.h"

#include <algorithm>
#include <cmath>

#include "brakto.h"
#include "platform/exceptions.h"
#include "platform/stop_signals.h"

namespace brakto::output {

namespace {

constexpr const char* month_names[12] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};

bool is_protein(const SEQUENCE_DATA& sequence) {
  return sequence.Model == sequence_specifications::Sequence_Model::PROTEIN;
}

// Pads only below 10: 7 gives "07", while 34 stays "34".
std::string two_digits(std::int64_t value) {
  std::string text = std::to_string(value);
  if (value < 10) text.insert(text.begin(), '0');
  return text;
}

// Text(Low..High) of a range already checked against Text's bounds.
std::string_view residues(const SEQUENCE_DATA& sequence, std::int64_t low, std::int64_t high) {
  // The view points into Text without copying, so it is valid only while the record is; Low 11 and
  // High 20 give 10 residues.
  return {&sequence.Text(std::int32_t(low)), std::size_t(high - low + 1)};
}

// A file cut short would read as a shorter sequence: a run stopped while
// writing one leaves nothing of it.
void open_whole_or_nothing(platform::Output_File& file, const std::string& name, const Opener& open) {
  // The held stop spans both the opening and discard_when_stopped, so the file is marked for
  // discarding within the same stretch it was created in.
  const platform::Stop_Held held;
  if (open) {
    open(file, name);
  } else {
    file.create(name);
  }
  file.discard_when_stopped();
}

}  // namespace

std::string Fragment_File_Name(sequence_specifications::Sequence_Model model,
                               strlib::Plain_View base_name) {
  const bool protein = model == sequence_specifications::Sequence_Model::PROTEIN;
  // Base "abc" gives "abc.frgpep" for a protein and "abc.frgseq" for any other model.
  return std::string(base_name.view()) + (protein ? ".frgpep" : ".frgseq");
}

std::string GCG_File_Name(strlib::Plain_View base_name) {
  return std::string(base_name.view()) + ".gcg";
}

void Put_Fragment(platform::Output_File& file, const SEQUENCE_DATA& sequence,
                  strlib::Plain_View base_name, std::int32_t line_length) {
  std::string header = "> ";
  header += base_name.view();
  file.put_line(header);
  // Lines of line_length counted from First: First 1, Last 25 and length 10 give 1..10, 11..20 and
  // 21..25; with Last below First only the header is written.
  for (std::int64_t m = sequence.First; m <= sequence.Last; m += line_length) {
    const std::int64_t stop = std::min<std::int64_t>(m + line_length - 1, sequence.Last);
    file.put_line(residues(sequence, m, stop));
  }
}

void Write_Fragment(const SEQUENCE_DATA& sequence, strlib::Plain_View base_name,
                    std::int32_t line_length, const Opener& open) {
  // With no residue per line the layout would never end.
  if (line_length < 1) {
    platform::raise(standard::CONSTRAINT_ERROR,
                    "line length " + std::to_string(line_length) + " is below 1");
  }
  // Both checks come before the file is opened, so whatever they raise leaves no file behind.
  Check_Working_Range(sequence);
  platform::Output_File file;
  open_whole_or_nothing(file, Fragment_File_Name(sequence.Model, base_name), open);
  Put_Fragment(file, sequence, base_name, line_length);
  file.close();
}

std::string GCG_Header(const SEQUENCE_DATA& sequence, strlib::Plain_View base_name,
                       const platform::Clock_Reading& now) {
  // Checked first because the month indexes month_names further down.
  if (now.month < 1 || now.month > 12) {
    platform::raise(standard::CONSTRAINT_ERROR, "month " + std::to_string(now.month) + " out of range");
  }
  // Rounds to the nearest second, then splits: 45296.6 becomes 45297, hour 12, minute 34; the
  // leftover seconds are dropped.
  const std::int64_t seconds = std::int64_t(std::floor(now.seconds + 0.5));
  const std::int64_t hour = seconds / 3600;
  const std::int64_t minute = seconds % 3600 / 60;
  // Readers take the header apart at its blanks: the entry name must stay
  // one word, and "Length:" must not run into a number that fills its field.
  std::string header(base_name.view());
  std::replace(header.begin(), header.end(), ' ', '_');
  header += " Length:";
  const std::string length = platform::integer_field(std::int64_t(sequence.Last) - sequence.First + 1, 5);
  // A length of 123 reads "  123" and needs no extra blank; 123456 fills the field, so one is
  // added.
  if (length.front() != ' ') header += ' ';
  header += length;
  header += ' ';
  header += month_names[now.month - 1];
  header += platform::integer_field(now.day, 3);
  header += ',';
  header += platform::integer_field(now.year, 5);
  header += ' ';
  header += two_digits(hour);
  header += ':';
  header += two_digits(minute);
  header += is_protein(sequence) ? "  Type: P  Check: .." : "  Type: N  Check: ..";
  return header;
}

void Put_GCG(platform::Output_File& file, const SEQUENCE_DATA& sequence,
             strlib::Plain_View base_name, const platform::Clock_Reading& now) {
  file.put_line(GCG_Header(sequence, base_name, now));
  file.new_line();
  std::string line;
  for (std::int64_t i = sequence.First; i <= sequence.Last;) {
    // Blocks of 50 numbered from 1 at First: First 1, Last 120 give lines starting at 1, 51 and
    // 101, the last holding groups 101..110 and 111..120.
    const std::int64_t stop = std::min<std::int64_t>(i + 49, sequence.Last);
    line = platform::integer_field(i - sequence.First + 1, 8);
    line += ' ';
    for (std::int64_t j = i; j <= stop; j += 10) {
      line += ' ';
      line += residues(sequence, j, std::min(j + 9, stop));
    }
    file.put_line(line);
    file.new_line();
    i = stop + 1;
  }
}

void Write_GCG(const SEQUENCE_DATA& sequence, strlib::Plain_View base_name, const Opener& open) {
  Check_Working_Range(sequence);
  platform::Output_File file;
  open_whole_or_nothing(file, GCG_File_Name(base_name), open);
  // One clock reading dates the whole header.
  Put_GCG(file, sequence, base_name, platform::clock());
  file.close();
}

}  // namespace brakto::output
