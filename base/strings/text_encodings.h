// Encoding tags. Every text class is parameterised by one of them; the tag
// names the code unit the text is made of.
#pragma once

// UTF-8 text: 8-bit code units.
struct UTF8 {
  using Unit = char;
};

// UTF-16 text: 16-bit code units, as the Windows wide-character interface uses.
struct UTF16 {
  using Unit = char16_t;
};

// US-ASCII text: 8-bit units whose values are below 0x80.
struct USAscii {
  using Unit = char;
};
