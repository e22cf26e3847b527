// Quoting file or caller bytes inside exception messages.
//
// Messages reach the interpreter as text decoded from UTF-8; a message that
// quotes arbitrary bytes (a line of a text kernel, an identification word, the
// first character of a code string) must stay decodable, or the caller sees a
// decoding error instead of the documented exception. Valid UTF-8 is copied as
// it is, so messages about well-formed input keep their exact text.
#pragma once

#include <string>
#include <string_view>

namespace kelda::native {

// The bytes with every byte that is not part of a well-formed UTF-8 sequence
// (stray continuation bytes, truncated or overlong sequences, surrogates,
// code points above U+10FFFF) written as a four-character escape \xNN
// (lower-case hex), as the interpreter's "backslashreplace" handler does.
std::string escape_invalid_utf8(std::string_view bytes);

// The first character of a code string for a message: the whole first UTF-8
// sequence when it is well formed, else its first byte escaped as above.
// Empty input gives an empty string.
std::string quote_first_character(std::string_view text);

}  // namespace kelda::native
