/*
 * Connects the standard streams to a new console and converts the process's wide command line to
 * UTF-8.
 */
#include "host/win32/utils.h"

#include "host/engine_api.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>

void OpenDebugConsole()
{
    if (!::AllocConsole())
        return;
    if (!std::freopen("CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (!std::freopen("CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    nv_engine_resync_output_streams();
}

std::vector<std::string> CommandLineArgumentsUtf8()
{
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr)
        return {};
    // The texts are copied out before LocalFree releases the single block holding both the array
    // and its strings.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf16ToUtf8(argv[i]));
    ::LocalFree(argv);
    return arguments;
}

std::string Utf16ToUtf8(const wchar_t* utf16)
{
    if (utf16 == nullptr)
        return {};
    // A length of -1 counts the terminator too, hence the subtraction: L"é" gives 3 - 1 = 2 bytes.
    // An empty text gives 0 and a failed conversion -1, both returned as empty.
    const int target_length =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, -1, nullptr, 0, nullptr, nullptr) - 1;
    if (target_length <= 0)
        return {};
    const int input_length = static_cast<int>(std::wcslen(utf16));
    std::string utf8(static_cast<size_t>(target_length), '\0');
    const int converted = ::WideCharToMultiByte(
        CP_UTF8, WC_ERR_INVALID_CHARS, utf16, input_length, utf8.data(), target_length, nullptr, nullptr);
    if (converted == 0)
        return {};
    return utf8;
}
