#pragma once
// Texts that callers of the control pass in: NUL-terminated UTF-16, a null
// pointer counting as an empty text. They are turned into UTF-8 for the image
// and fax layers, never read beyond the bound.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pictureport {

// The most characters a text argument may have (the room of the control's
// narrow buffers).
constexpr size_t kMaxTextChars = 299;

// UTF-8 of the text in `out`; false, `out` cleared, when the text has more
// than maxChars characters or is not valid UTF-16 (a lone surrogate).
bool NarrowText(const uint16_t* text, std::string& out, size_t maxChars = kMaxTextChars);

}  // namespace pictureport
