// The layer's code page (Windows-1252) against UTF-8, for what crosses to
// the display: window titles out, typed text in.
#pragma once

#include <string>

namespace orv::platform {

// Bytes of the code page as UTF-8; bytes the code page leaves undefined
// become U+FFFD.
std::string Utf8FromCodePage(const std::string& text);
// Bytes of the code page as UTF-16, one unit each (NULs kept); undefined
// bytes become U+FFFD.
std::u16string Utf16FromCodePage(const std::string& text);
// UTF-8 as bytes of the code page; a character it cannot hold becomes '?',
// as the platform's conversion does; malformed sequences are dropped.
std::string CodePageFromUtf8(const std::string& text);

}  // namespace orv::platform
