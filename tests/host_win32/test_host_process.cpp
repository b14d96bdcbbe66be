// Starts the built Norvado.exe (with the stub engine beside it) as a user would, and looks at
// its windows, exit codes and what the stub engine received.
//   test_host_process [--dpi N] [case]   N: the DPI the display runs at (96 by default)
#include "check.h"
#include "stub_protocol.h"

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Only the limit of a wait: WaitUntil returns as soon as its condition holds, so a passing run
// does not spend this time.
constexpr DWORD kWaitMs = 20000;
constexpr wchar_t kHostClass[] = L"NORVADO_HOST_WINDOW";
unsigned g_dpi = 96;

// Taken from this test's own path, so the program is found whatever the current folder is.
std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

std::wstring NorvadoExe()
{
    return ProgramFolder() + L"\\Norvado.exe";
}

std::wstring ScratchFolder()
{
    // Made at the first call and the same for the rest of the run, so every Program and the final
    // clean-up share it.
    static const std::wstring folder = [] {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        // Wine gives process ids again after a restart of its server: the time keeps runs apart.
        std::wstring path = std::wstring(temp) + L"norvado-host-" + std::to_wstring(::GetCurrentProcessId()) + L"-"
            + std::to_wstring(::GetTickCount64());
        ::CreateDirectoryW(path.c_str(), nullptr);
        return path;
    }();
    return folder;
}

// Deletes plain files only, not folders inside. The last call removes the folder only when it is
// empty, so a file still held open leaves it behind.
void RemoveScratchFolder()
{
    const std::wstring folder = ScratchFolder();
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            ::DeleteFileW((folder + L"\\" + found.cFileName).c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}

// Handles the messages of this thread's own windows while it waits.
void Pump()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Tests the condition before the time, so it is tried at least once even with a timeout of 0.
// Between tries it sleeps up to 20 ms, or less when a message arrives for this thread.
template <typename Predicate>
bool WaitUntil(Predicate done, DWORD timeout_ms = kWaitMs)
{
    const ULONGLONG deadline = ::GetTickCount64() + timeout_ms;
    for (;;) {
        Pump();
        if (done())
            return true;
        if (::GetTickCount64() >= deadline)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

std::vector<std::string> ReadLines(const std::wstring& path)
{
    std::vector<std::string> lines;
    // Write sharing is needed because the host may have the file open or append to it during the
    // read. A file that does not exist yet gives no lines, which a waiting caller takes as "not
    // yet".
    HANDLE file = ::CreateFileW(
        path.c_str(),
        GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr,
        OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL,
        nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return lines;
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        text.append(buffer, read);
    ::CloseHandle(file);
    size_t start = 0;
    // Takes only text that ends in a newline, so a line caught half written is left out until a
    // later read finds it whole.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        // Drops the carriage return that text-mode output puts before the newline, so expected
        // texts need only "\n".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A text shorter than the prefix gives false, because compare() stops at the end of the text.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// One start of Norvado.exe with a stub log of its own and its standard error in a file.
class Program {
public:
    // The settings travel by environment: they are set in this process and the child gets a copy
    // when it starts. A later Program changes them here without touching one already running, so
    // two hosts can log to separate files at once.
    explicit Program(
        const std::wstring& arguments, const std::wstring& mode = L"", const std::wstring& working_folder = L"")
    {
        // Numbers the runs of this process, giving run1.log and run1.err first, so no start reads
        // another's output.
        static int runs = 0;
        const std::wstring base = ScratchFolder() + L"\\run" + std::to_wstring(++runs);
        log_ = base + L".log";
        error_ = base + L".err";
        ::DeleteFileW(log_.c_str());
        ::SetEnvironmentVariableW(L"NORVADO_STUB_LOG", log_.c_str());
        ::SetEnvironmentVariableW(L"NORVADO_STUB_MODE", mode.c_str());

        // The handle must be inheritable, and CreateProcessW must be told to inherit, or the child
        // could not write to the error file.
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE error_file = ::CreateFileW(
            error_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = error_file;
        startup.hStdError = error_file;
        // Kept in a string of its own since CreateProcessW may write to the command line. The
        // quotes keep a program path with blanks in one piece.
        std::wstring command_line = L"\"" + NorvadoExe() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        started_ = ::CreateProcessW(
            NorvadoExe().c_str(),
            command_line.data(),
            nullptr,
            nullptr,
            TRUE,
            0,
            nullptr,
            working_folder.empty() ? nullptr : working_folder.c_str(),
            &startup,
            &process_);
        ::CloseHandle(error_file);
    }

    ~Program()
    {
        // Ends a host that a failed case left running. It would otherwise make the next start exit
        // with 1, as SingleInstance shows. The handles are closed only when there was a start.
        if (started_) {
            if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
                ::TerminateProcess(process_.hProcess, 99);
            ::CloseHandle(process_.hThread);
            ::CloseHandle(process_.hProcess);
        }
    }

    bool started() const { return started_ != FALSE; }
    // A zero timeout only asks: WAIT_TIMEOUT means the process has not ended yet.
    bool running() const { return started_ && ::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
    std::vector<std::string> log() const { return ReadLines(log_); }
    std::string errors() const
    {
        std::string text;
        for (const std::string& line : ReadLines(error_))
            text += line + "\n";
        return text;
    }

    // True once the line is in the log; false when the program ended, or the wait did, first.
    bool WaitForLine(const std::string& wanted) const
    {
        bool found = false;
        WaitUntil([&] {
            for (const std::string& line : log())
                found = found || line == wanted;
            return found || !running();
        });
        // Reads the log once more, since the program can write the line and end between the last
        // read and the running() test.
        return found || CountLine(wanted) > 0;
    }

    // Compares whole lines. This matters for "frame", which is also the start of "frame_callback
    // attached=1".
    int CountLine(const std::string& wanted) const
    {
        int count = 0;
        for (const std::string& line : log())
            count += line == wanted ? 1 : 0;
        return count;
    }

    // Compares only the start of a line, for calls whose later values do not matter to the check:
    // "regist" covers both registrar and register lines.
    int CountLog(const std::string& prefix) const
    {
        int count = 0;
        for (const std::string& line : log())
            count += StartsWith(line, prefix) ? 1 : 0;
        return count;
    }

    // The exit code, or nothing when the program still runs after the wait.
    std::optional<DWORD> WaitForExit(DWORD timeout_ms = kWaitMs) const
    {
        // Nothing also comes back when the program never started. Callers turn it into 99 with
        // value_or, which matches no exit code they expect.
        if (!started_ || !WaitUntil([&] { return !running(); }, timeout_ms))
            return std::nullopt;
        DWORD code = 0;
        ::GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

    // The program's main window, once the engine has started in it.
    HWND Window() const
    {
        // Waiting for the first frame means the host has finished its start-up calls and its
        // message loop runs, so a message sent now is answered.
        if (!WaitForLine("frame"))
            return nullptr;
        struct Search {
            DWORD process;
            HWND found;
        } search{process_.dwProcessId, nullptr};
        ::EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* search = reinterpret_cast<Search*>(data);
                wchar_t name[64];
                DWORD process = 0;
                ::GetWindowThreadProcessId(window, &process);
                // Both tests are needed: the process may own other top-level windows, and another
                // process may own a window of the same class.
                if (process == search->process && ::GetClassNameW(window, name, 64) && wcscmp(name, kHostClass) == 0) {
                    search->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

private:
    std::wstring log_;
    std::wstring error_;
    PROCESS_INFORMATION process_{};
    BOOL started_ = FALSE;
};

// Gives -1 when the window is gone or does not answer, which differs from kStubHandled. The
// rectangle travels inside lparam since a pointer would mean nothing in the other process.
// PackRect keeps 16 bits per field and UnpackRect reads them unsigned, so values must lie in 0 to
// 65535.
LRESULT Command(HWND window, StubCommand command, LPARAM lparam = 0)
{
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(window, StubCommandMessage(), command, lparam, SMTO_ABORTIFHUNG, kWaitMs, &result))
        return -1;
    return static_cast<LRESULT>(result);
}

// A failed send and an answer of 0 look alike here, so callers check what the message did and not
// this result.
LRESULT Send(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0)
{
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG, kWaitMs, &result);
    return static_cast<LRESULT>(result);
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n        " + line;
    return text;
}

int Width(const RECT& rect)
{
    return rect.right - rect.left;
}

int Height(const RECT& rect)
{
    return rect.bottom - rect.top;
}

RECT ScreenRect(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

RECT ClientRect(HWND window)
{
    RECT rect{};
    ::GetClientRect(window, &rect);
    return rect;
}

HWND View(HWND window)
{
    // The first child in the window's z-order, or null when the host has not put a view in.
    return ::GetWindow(window, GW_CHILD);
}

// The arguments as the stub received them, as hex bytes ("-" for an empty one).
std::vector<std::string> ReceivedArguments(const Program& program)
{
    std::vector<std::string> arguments;
    for (const std::string& line : program.log()) {
        if (StartsWith(line, "arg "))
            arguments.push_back(line.substr(line.find(' ', 4) + 1));
    }
    return arguments;
}

void Arguments()
{
    struct Row {
        const char* name;
        std::wstring command_line;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"three, one quoted with a blank, one not ASCII", L"a \"b c\" \u00fc", {"61", "622063", "c3bc"}},
        {"none", L"", {}},
        // A lone surrogate cannot be UTF-8: it becomes an empty text in its place.
        {"a lone surrogate between two", std::wstring(L"p ") + wchar_t(0xD800) + L" q", {"70", "-", "71"}},
    };
    // Each row starts a new host and waits for its exit before the next, because a second host
    // cannot run beside the first. A failed REQUIRE ends the whole case, not just the row.
    for (const Row& row : rows) {
        std::printf("  %s\n", row.name);
        Program program(row.command_line);
        REQUIRE(program.started());
        HWND window = program.Window();
        REQUIRE(window != nullptr);
        CHECK_EQ(program.CountLog("engine_create"), 1);
        const std::vector<std::string> received = ReceivedArguments(program);
        // Compared as joined text, so a failure prints both lists and a missing, extra or
        // misplaced argument shows up.
        CHECK_EQ(Join(received), Join(row.expected));
        CHECK(
            program.CountLog(
                "engine_create size_ok=1 assets=data\\assets icu=data\\icudtl.dat app=data\\app.so "
                "entry=(empty) argc="
                + std::to_string(row.expected.size()))
            == 1);
        Send(window, WM_CLOSE);
        CHECK_EQ(program.WaitForExit().value_or(99), 0u);
    }
}

void Project()
{
    // Started from another folder: the program still finds its engine beside itself, and the
    // project's paths stay as they are for the engine to resolve.
    Program program(L"", L"", ScratchFolder());
    REQUIRE(program.started());
    HWND window = program.Window();
    REQUIRE(window != nullptr);
    CHECK_EQ(
        program.CountLog("engine_create size_ok=1 assets=data\\assets icu=data\\icudtl.dat app=data\\app.so "
                         "entry=(empty) argc=0"),
        1);
    // COM: a single-threaded apartment, the process's main one, on the main thread.
    CHECK_EQ(program.CountLog("apartment main-sta main_thread=1"), 1);
    // Without interception, WM_CLOSE ends the program and the exit code must be 0.
    Send(window, WM_CLOSE);
    CHECK_EQ(program.WaitForExit().value_or(99), 0u);
}

void StartOrder()
{
    // A start that failed needs no check of its own: Window() then returns null.
    Program program(L"");
    HWND window = program.Window();
    REQUIRE(window != nullptr);
    const RECT client = ClientRect(window);
    // Read after the first frame, so the calls that lead up to it are all in this copy.
    const std::vector<std::string> log = program.log();

    // The calls up to the first frame, in order, each once.
    std::vector<std::string> expected = {
        "controller_create " + std::to_string(Width(client)) + " " + std::to_string(Height(client))};
    for (const char* plugin :
         {"connectivity",
          "file_selector",
          "permission_handler",
          "pdf_share",
          "screen",
          "share_sheet",
          "printer_link",
          "url_launcher",
          "window_manager"}) {
        expected.push_back(std::string("registrar ") + plugin);
        expected.push_back(std::string("register ") + plugin + " " + plugin + " attached=0");
    }
    expected.push_back("frame_callback attached=1");
    expected.push_back("redraw");
    std::vector<std::string> calls;
    for (const std::string& line : log) {
        // Leaves out lines such as view_size and view_focus, whose place among these calls is not
        // what the case tests.
        if (StartsWith(line, "controller_create") || StartsWith(line, "regist") || StartsWith(line, "frame_callback")
            || StartsWith(line, "redraw"))
            calls.push_back(line);
    }
    CHECK_EQ(Join(calls), Join(expected));
    // Needs the whole line: counted by prefix, frame_callback would be included.
    CHECK_EQ(program.CountLine("frame"), 1);

    // The view fills the client area, still hidden: only the application shows the window.
    CHECK(!::IsWindowVisible(window));
    HWND view = View(window);
    REQUIRE(view != nullptr);
    CHECK_EQ(Width(ClientRect(view)), Width(client));
    CHECK_EQ(Height(ClientRect(view)), Height(client));
    CHECK_EQ(program.CountLine("view_focus"), 1);

    Send(window, WM_CLOSE);
    CHECK_EQ(program.WaitForExit().value_or(99), 0u);
    // Counted after the exit, when no more lines can come.
    CHECK_EQ(program.CountLog("controller_destroy"), 1);
}

void WindowAtDpi()
{
    std::printf("  at %u DPI\n", g_dpi);
    Program program(L"");
    HWND window = program.Window();
    REQUIRE(window != nullptr);

    // Origin (10, 10) and 1024 x 740, scaled by DPI / 96 and cut toward zero.
    const RECT rect = ScreenRect(window);
    // At 120 DPI the scale is 1.25: the origin 12.5 is cut to 12 and the size is 1280 x 925.
    const double scale = g_dpi / 96.0;
    CHECK_EQ(rect.left, static_cast<LONG>(10 * scale));
    CHECK_EQ(rect.top, static_cast<LONG>(10 * scale));
    CHECK_EQ(Width(rect), static_cast<int>(1024 * scale));
    CHECK_EQ(Height(rect), static_cast<int>(740 * scale));
    CHECK(!::IsWindowVisible(window));

    CHECK_EQ(Command(window, kStubShowMaximized), kStubHandled);
    // Polled because the new state may show a little after the command has returned.
    CHECK(WaitUntil([&] { return ::IsWindowVisible(window) && ::IsZoomed(window); }));
    CHECK_EQ(Width(ClientRect(View(window))), Width(ClientRect(window)));
    CHECK_EQ(Height(ClientRect(View(window))), Height(ClientRect(window)));

    // A move to a monitor of another DPI: the suggested rectangle is applied.
    Send(window, WM_SYSCOMMAND, SC_RESTORE);
    CHECK(WaitUntil([&] { return !::IsZoomed(window); }));
    // The stub sends 120 as the new DPI whatever g_dpi is. Only the rectangle decides the result,
    // so the numbers below are not scaled.
    CHECK_EQ(Command(window, kStubDpiChanged, PackRect(40, 30, 900, 700)), kStubHandled);
    const RECT moved = ScreenRect(window);
    CHECK_EQ(moved.left, 40);
    CHECK_EQ(moved.top, 30);
    CHECK_EQ(Width(moved), 900);
    CHECK_EQ(Height(moved), 700);

    // WM_SIZE: the view fills the new client area.
    ::SetWindowPos(window, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The 800 x 600 includes the frame, so the view is compared with the client area and not with
    // those numbers.
    CHECK(WaitUntil([&] { return Width(ClientRect(View(window))) == Width(ClientRect(window)); }));
    CHECK_EQ(Width(ClientRect(View(window))), Width(ClientRect(window)));
    CHECK_EQ(Height(ClientRect(View(window))), Height(ClientRect(window)));

    // WM_ACTIVATE: the view gets the focus back.
    CHECK_EQ(Command(window, kStubBlur), kStubHandled);
    CHECK(program.WaitForLine("view_blur"));
    // Read after the blur, as a base: the focus given at the start is already in the log, so one
    // more line is what the activation must add.
    const int focused = program.CountLine("view_focus");
    Send(window, WM_ACTIVATE, WA_ACTIVE);
    CHECK(WaitUntil([&] { return program.CountLine("view_focus") == focused + 1; }));

    Send(window, WM_CLOSE);
    CHECK_EQ(program.WaitForExit().value_or(99), 0u);
}

void CloseAndFonts()
{
    Program program(L"", L"intercept-close");
    HWND window = program.Window();
    REQUIRE(window != nullptr);

    // The engine handles the close (the application asks first): the window stays.
    Send(window, WM_CLOSE);
    // No wait is needed: Send returns after the host has handled the message, and the stub closes
    // its log before it answers.
    CHECK_EQ(program.CountLog("offer close handled=1"), 1);
    CHECK(::IsWindow(window));
    CHECK(program.running());

    // A font change reaches the engine once, after being offered to it.
    Send(window, WM_FONTCHANGE);
    CHECK_EQ(program.CountLog("offer fontchange"), 1);
    CHECK_EQ(program.CountLog("reload_fonts"), 1);

    // The application's own close ends the program with 0, the controller released once.
    CHECK_EQ(Command(window, kStubClose), kStubHandled);
    CHECK_EQ(program.WaitForExit().value_or(99), 0u);
    CHECK_EQ(program.CountLog("controller_destroy"), 1);
}

void NoController()
{
    Program program(L"", L"no-controller");
    // The program has to end by itself, without a message from the test.
    CHECK_EQ(program.WaitForExit().value_or(99), 1u);
    CHECK(program.errors().find("Failed to create view controller.\n") != std::string::npos);
    CHECK_EQ(program.CountLog("controller_create"), 1);
    // The host must stop at the missing controller and not go on to the plugins.
    CHECK_EQ(program.CountLog("regist"), 0);
    CHECK(::FindWindowW(kHostClass, nullptr) == nullptr);
}

// A top-level window of this test's own, titled "Norvado".
class ForeignWindow {
public:
    ForeignWindow()
    {
        // A second object finds the class already registered. That call then fails, and the window
        // is made from the existing class.
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = &::DefWindowProcW;
        window_class.hInstance = ::GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"NorvadoTestForeign";
        ::RegisterClassW(&window_class);
        window_ = ::CreateWindowW(
            L"NorvadoTestForeign",
            L"Norvado",
            WS_OVERLAPPEDWINDOW,
            100,
            100,
            400,
            300,
            nullptr,
            nullptr,
            ::GetModuleHandleW(nullptr),
            nullptr);
        ::ShowWindow(window_, SW_SHOWMINIMIZED);
        Pump();
    }
    ~ForeignWindow() { ::DestroyWindow(window_); }
    HWND handle() const { return window_; }

private:
    HWND window_ = nullptr;
};

void SingleInstance()
{
    Program first(L"");
    HWND window = first.Window();
    REQUIRE(window != nullptr);
    // The host keeps its window hidden until the application shows it, so the command stands in
    // for that before the window can be minimised.
    CHECK_EQ(Command(window, kStubShowMaximized), kStubHandled);
    CHECK(WaitUntil([&] { return ::IsWindowVisible(window) != FALSE; }));

    std::printf("  a second start restores a minimised window\n");
    ::ShowWindow(window, SW_MINIMIZE);
    CHECK(WaitUntil([&] { return ::IsIconic(window) != FALSE; }));
    ForeignWindow foreign;  // above the program's window, and minimised too
    {
        // In a block of its own so its handles are closed before the next start, while the first
        // program goes on.
        Program second(L"");
        CHECK_EQ(second.WaitForExit().value_or(99), 1u);
        // The second start must leave before it makes an engine.
        CHECK_EQ(second.CountLog("engine_create"), 0);
    }
    CHECK(WaitUntil([&] { return !::IsIconic(window) && ::IsWindowVisible(window); }));
    // Still minimised, so the second start did not pick the window by its title alone.
    CHECK(::IsIconic(foreign.handle()));

    std::printf("  a maximised one stays maximised\n");
    ::ShowWindow(window, SW_MAXIMIZE);
    CHECK(WaitUntil([&] { return ::IsZoomed(window) != FALSE; }));
    {
        Program third(L"");
        CHECK_EQ(third.WaitForExit().value_or(99), 1u);
    }
    Pump();
    // A plain restore would have brought the window back to its normal size, so the second start
    // has to treat the two states differently.
    CHECK(::IsZoomed(window));
    CHECK(::IsWindowVisible(window));

    Send(window, WM_CLOSE);
    CHECK_EQ(first.WaitForExit().value_or(99), 0u);
}

void RunningElsewhere()
{
    // The event exists (another user's program runs, or one without a window yet): nothing is
    // shown, not even a window of the same title, and the start fails.
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, L"Global\\norvado");
    // Only the event's existence counts, not its state. The handle stays open until the program
    // has ended, because a named event goes away with its last handle.
    REQUIRE(event != nullptr);
    ForeignWindow foreign;
    Program program(L"");
    CHECK_EQ(program.WaitForExit().value_or(99), 1u);
    CHECK_EQ(program.CountLog("engine_create"), 0);
    CHECK(::IsIconic(foreign.handle()));
    ::CloseHandle(event);
}

// The resources of the built program file.
std::wstring VersionString(const std::vector<BYTE>& block, const wchar_t* name)
{
    wchar_t* value = nullptr;
    UINT length = 0;
    // The block name is language 0409 followed by code page 04e4, which is 1252, the same pair the
    // Translation check expects.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr)
        return L"(missing)";
    // Copied, since the value points into the caller's block.
    return std::wstring(value);
}

// Cuts each character to one byte, which is enough for the ASCII texts compared here. CHECK_EQ
// needs it because a narrow stream cannot print a wide string.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

void Resources()
{
    const std::wstring exe = NorvadoExe();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    REQUIRE(size > 0);
    std::vector<BYTE> block(size);
    REQUIRE(::GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_length = 0;
    REQUIRE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_length));
    CHECK_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(8, 1)));
    CHECK_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(81, 1)));
    CHECK_EQ(fixed->dwProductVersionMS, static_cast<DWORD>(MAKELONG(8, 1)));
    CHECK_EQ(fixed->dwProductVersionLS, static_cast<DWORD>(MAKELONG(81, 1)));

    DWORD* translation = nullptr;
    UINT translation_length = 0;
    REQUIRE(::VerQueryValueW(
        block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &translation_length));
    CHECK_EQ(*translation, static_cast<DWORD>(MAKELONG(0x0409, 1252)));

    CHECK_EQ(Narrow(VersionString(block, L"CompanyName")), "Harvelton");
    CHECK_EQ(Narrow(VersionString(block, L"ProductName")), "Norvado");
    CHECK_EQ(Narrow(VersionString(block, L"InternalName")), "Norvado");
    CHECK_EQ(Narrow(VersionString(block, L"FileDescription")), "Norvado Cloud Billing Platform");
    CHECK_EQ(Narrow(VersionString(block, L"OriginalFilename")), "Norvado.exe");
    CHECK_EQ(Narrow(VersionString(block, L"FileVersion")), "1.8.1+81");
    CHECK_EQ(Narrow(VersionString(block, L"ProductVersion")), "1.8.1+81");
    CHECK(VersionString(block, L"LegalCopyright").find(L"Harvelton") != std::wstring::npos);

    // Loaded as data, so none of the program's code runs and only its resources can be read.
    HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    REQUIRE(module != nullptr);
    // Copies the bytes out, so they do not depend on the module staying loaded. A missing resource
    // gives an empty text, which then fails the caller's search or size check.
    const auto resource = [module](LPCWSTR name, LPCWSTR type) -> std::string {
        HRSRC found = ::FindResourceW(module, name, type);
        if (found == nullptr)
            return {};
        HGLOBAL loaded = ::LoadResource(module, found);
        return std::string(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(module, found));
    };

    // Id 1 is where Windows looks for the manifest of a program file.
    const std::string manifest = resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    CHECK(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>") != std::string::npos);
    CHECK(manifest.find(">PerMonitorV2</dpiAwareness>") != std::string::npos);
    // Windows 10 and Windows 11 share one id.
    CHECK(manifest.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>") != std::string::npos);

    const std::string group = resource(MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    // An icon group starts with a header of 6 bytes, three little-endian words of which the last
    // is the count. It must be there before word() reads at offset 4.
    REQUIRE(group.size() >= 6);
    const auto word = [](const std::string& bytes, size_t at) {
        return static_cast<unsigned>(
            static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    const unsigned count = word(group, 4);
    CHECK_EQ(count, 6u);
    // Six entries of 14 bytes need 90 bytes in all; checked before the loop indexes into them.
    REQUIRE(group.size() >= 6 + 14 * count);
    std::string sizes;
    for (unsigned i = 0; i < count; ++i) {
        // Entry 2, for example, starts at 34. Within an entry, width and height are at 0 and 1,
        // the bits per pixel at 6 and the id of the image at 12.
        const size_t entry = 6 + 14 * i;
        const unsigned width = static_cast<unsigned char>(group[entry]);
        const unsigned height = static_cast<unsigned char>(group[entry + 1]);
        CHECK_EQ(width, height);
        CHECK_EQ(word(group, entry + 6), 32u);
        // One byte cannot hold 256, so the format stores it as 0.
        sizes += std::to_string(width == 0 ? 256 : width) + " ";

        // The image itself: a 32-bit bitmap, or a PNG of 8-bit RGBA.
        const std::string image = resource(MAKEINTRESOURCEW(word(group, entry + 12)), RT_ICON);
        REQUIRE(image.size() > 32);
        // The PNG signature has these letters at offsets 1 to 3, with bit depth at 24 and colour
        // type at 25, where 6 is RGBA. Otherwise the image starts with a bitmap header, whose bit
        // count is at 14. The size check above covers these offsets.
        if (image.compare(1, 3, "PNG") == 0)
            CHECK(image[24] == 8 && image[25] == 6);
        else
            CHECK_EQ(word(image, 14), 32u);
    }
    // One text for all sizes, so their order in the group is checked as well.
    CHECK_EQ(sizes, "16 32 48 64 128 256 ");
    ::FreeLibrary(module);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* filter = "";
    for (int i = 1; i < argc; ++i) {
        // A --dpi with no value after it is taken as a filter; it matches no case, so the run ends
        // with 1. With several names the last one counts.
        if (std::string(argv[i]) == "--dpi" && i + 1 < argc)
            g_dpi = static_cast<unsigned>(std::stoul(argv[++i]));
        else
            filter = argv[i];
    }
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // Run after the DPI awareness is set: without it Windows could report scaled coordinates, and
    // WindowAtDpi would compare the wrong numbers.
    const int status = check::run(
        {
            {"arguments", Arguments},
            {"project", Project},
            {"start order", StartOrder},
            {"window at dpi", WindowAtDpi},
            {"close and fonts", CloseAndFonts},
            {"no view controller", NoController},
            {"single instance", SingleInstance},
            {"running elsewhere", RunningElsewhere},
            {"resources", Resources},
        },
        filter);
    // Comes last, when each Program has been destroyed and its log and error files are no longer
    // held.
    RemoveScratchFolder();
    return status;
}
