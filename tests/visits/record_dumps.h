// Readable forms of the two binary files a visit reads and writes: PCBoard's caller
// record, one field a line, and the player account file, one record a line. Each form
// reads back to the same bytes, so a case can hand the door a record written this way.
#pragma once

#include <string>
#include <string_view>

namespace visits {

// Lines "NN name [bytes]" for the 23 fields, bytes in the escaped form; a time field
// as "NN name single 43200" and a count as "NN name int16 5" when that gives its
// bytes back exactly.
std::string dump_caller_record(std::string_view record);
// The record from such lines; a field not listed is blanks, "[...]", "single" and
// "int16" are accepted for any field.
std::string read_caller_record(std::string_view text);

// Lines "[name] wallet [date] [reserved]" for each 45-byte record, the wallet to the
// float's full precision; a file that is no whole number of records ends in a
// "rest [bytes]" line.
std::string dump_player_file(std::string_view file);
std::string read_player_file(std::string_view text);

}  // namespace visits
