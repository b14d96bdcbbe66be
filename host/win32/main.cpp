// The Windows program Norvado: one main window hosting the engine, which runs the application.
#include "host/win32/engine_window.h"
#include "host/win32/utils.h"

#include <windows.h>

#include <objbase.h>

#include <cstdlib>

int APIENTRY
wWinMain(_In_ HINSTANCE instance, _In_opt_ HINSTANCE previous, _In_ wchar_t* command_line, _In_ int show_command)
{
    // A console of the parent process (started from a command prompt), or a new one under a
    // debugger; otherwise none.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        OpenDebugConsole();

    // The plug-ins use COM on this thread.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project(L"data");
    project.set_entry_arguments(CommandLineArgumentsUtf8());

    EngineWindow window(project);
    const Win32Window::Point origin(10, 10);
    const Win32Window::Size size(1024, 740);
    if (!window.OpenMainWindow(L"Norvado", origin, size))
        return EXIT_FAILURE;
    window.EndLoopOnClose(true);

    ::MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    ::CoUninitialize();
    return EXIT_SUCCESS;
}
