#pragma once

#include <string>
#include <vector>

// A console for a program started under a debugger: the standard streams and the engine's go
// to it.
void OpenDebugConsole();

// The process's command-line arguments after the program path, as UTF-8 texts.
std::vector<std::string> CommandLineArgumentsUtf8();

// The UTF-8 form of a null-terminated UTF-16 text; empty for null and for a text with an
// invalid character (a lone surrogate).
std::string Utf16ToUtf8(const wchar_t* utf16);
