// norvado-service: the local stand-in for the back-end web service.
//   norvado-service --data-dir DIR [--port N] [--write-client-config FILE] [--client-data-dir DIR]
//                   [--seed-items N] [--no-sessions]
// While it runs, DIR/service.pid holds its process id; a second service on the same folder
// refuses to start.
#include "service/lib/files.h"
#include "service/lib/service.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// What the command line asks for. An option left out keeps the default here; clientDataDir takes
// effect only together with clientConfig, since main creates the folder and names it while writing
// that file.
struct Arguments {
    std::filesystem::path dataDir;
    int port = 8443;
    std::optional<std::filesystem::path> clientConfig;
    std::optional<std::filesystem::path> clientDataDir;
    size_t seedItems = 0;
    bool sessions = true;
};

constexpr const char* kUsage = "usage: norvado-service --data-dir DIR [--port N (default 8443; 0 = any free)]\n"
                               "                       [--write-client-config FILE] [--client-data-dir DIR]\n"
                               "                       [--seed-items N (the demo business gets at least N products)]\n"
                               "                       [--no-sessions (account routes take the access string alone)]\n";

// Code 2 means a wrong command line and adds the usage text; main passes 1 for a failure at run
// time, where the usage would not help.
[[noreturn]] void fail(const std::string& message, int code = 2)
{
    std::cerr << "norvado-service: " << message << "\n";
    if (code == 2)
        std::cerr << kUsage;
    std::exit(code);
}

// Reads the options from left to right; a repeated option keeps its last value. Each wrong option
// ends the process through fail(), so a returned Arguments has a data folder and numbers within
// their ranges.
Arguments parse(int argc, char** argv)
{
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            std::cout << kUsage;
            std::exit(0);
        }
        // Handled before the test for a following value, because this option takes none and may
        // stand last.
        if (name == "--no-sessions") {
            args.sessions = false;
            continue;
        }
        if (i + 1 >= argc)
            fail(name + " needs a value");
        const std::string value = argv[++i];
        if (name == "--data-dir") {
            args.dataDir = value;
        } else if (name == "--port") {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            // The end pointer catches trailing text such as "80x", but an empty value also ends at
            // '\0' and needs its own test. A number too big for long comes back as the largest
            // long and fails the range test.
            if (value.empty() || *end != '\0' || port < 0 || port > 65535)
                fail("--port takes a number from 0 to 65535, not \"" + value + "\"");
            args.port = static_cast<int>(port);
        } else if (name == "--seed-items") {
            char* end = nullptr;
            const long count = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || count < 0 || count > 10'000'000)
                fail("--seed-items takes a number from 0 to 10000000, not \"" + value + "\"");
            args.seedItems = static_cast<size_t>(count);
        } else if (name == "--write-client-config") {
            args.clientConfig = value;
        } else if (name == "--client-data-dir") {
            args.clientDataDir = value;
        } else {
            fail("unknown option " + name);
        }
    }
    if (args.dataDir.empty())
        fail("--data-dir is required");
    return args;
}

// The client's norvado.conf, pointing the program at this service.
std::string clientConfig(const nv::service::Service& service, const Arguments& args)
{
    // main calls this after start(), because with --port 0 the port in the base URL is not settled
    // before the service listens.
    const auto config = service.config();
    std::string text = "# Written by norvado-service for its local service.\n";
    text += "[service]\nbase_url = " + service.baseUrl() + "\n";
    // Made absolute because the client may run from another working directory, where a relative
    // path would name another file.
    text += "ca_file = " + std::filesystem::absolute(service.caFile()).string() + "\n";
    text += "image_store_url = " + service.baseUrl() + "\n";
    text += "[auth]\nkey = " + config.cipherKey + "\niv = " + config.cipherIv + "\n";
    // The government e-way bill system's SMS number, a setting of the program.
    text += "[eway_bill]\nsms_number = 7738299899\n";
    if (args.clientDataDir)
        text += "[storage]\ndata_dir = " + std::filesystem::absolute(*args.clientDataDir).string() + "\n";
    return text;
}

// The process id in the pid file, while a norvado-service runs under it on the same folder.
std::optional<pid_t> runningService(const std::filesystem::path& pidFile)
{
    std::ifstream in(pidFile);
    long pid = 0;
    // A missing, empty or non-numeric file counts as no running service.
    if (!(in >> pid) || pid <= 0)
        return std::nullopt;
    // A process id left behind by a crash may since belong to another program, so the number alone
    // proves nothing; the process's command line and folder must match too.
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream cmdline(proc + "/cmdline");
    std::vector<std::string> argv;
    // The arguments in /proc are separated by NUL bytes. A process that has ended gives no file to
    // read, hence an empty list.
    for (std::string arg; std::getline(cmdline, arg, '\0');)
        argv.push_back(arg);
    if (argv.empty() || std::filesystem::path(argv.front()).filename() != "norvado-service")
        return std::nullopt;
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::read_symlink(proc + "/cwd", error);
    for (size_t i = 1; i + 1 < argv.size(); ++i) {
        if (argv[i] != "--data-dir")
            continue;
        std::filesystem::path dir = argv[i + 1];
        // A relative folder was meant from the other process's working directory, not from this
        // one's.
        if (dir.is_relative())
            dir = cwd / dir;
        // Compares the folders themselves rather than their spelling, so "data", "./data" and a
        // symbolic link to it all match. With the error argument a missing folder gives false
        // instead of an exception.
        if (std::filesystem::equivalent(dir, pidFile.parent_path(), error))
            return static_cast<pid_t>(pid);
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    const Arguments args = parse(argc, argv);

    // Blocked before any thread starts, so only sigwait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const std::filesystem::path pidFile = args.dataDir / "service.pid";
    // Asked before the service is built, so a refused start leaves the other process's pid file as
    // it is.
    if (const auto other = runningService(pidFile))
        fail(
            "a service already runs on " + args.dataDir.string() + " (process " + std::to_string(*other)
                + "); stop it first (./dev.sh service stop)",
            1);

    nv::service::Service service(
        {.dataDir = args.dataDir,
         .port = args.port,
         .requireSessions = args.sessions,
         .seedItems = args.seedItems,
         .seedSales = true,
         .seedCashier = true});
    // The order matters: the pid file is written only once start() has succeeded, and the client's
    // configuration after that, when the address it names is being served. An exception from any
    // of these steps ends the process with code 1.
    try {
        service.start();
        nv::service::writePrivateFile(pidFile, std::to_string(::getpid()) + "\n");
        if (args.clientConfig) {
            if (args.clientDataDir) {
                std::filesystem::create_directories(*args.clientDataDir);
                // Leaves the folder open to its owner only, also when it existed before with wider
                // permissions.
                std::filesystem::permissions(*args.clientDataDir, std::filesystem::perms::owner_all);
            }
            nv::service::writePrivateFile(*args.clientConfig, clientConfig(service, args));
        }
    } catch (const std::exception& e) {
        fail(e.what(), 1);
    }

    const auto config = service.config();
    // Printed after the pid file and the configuration are written, so a script that waits for
    // "ready" can use both. std::endl flushes, without which the lines could stay buffered in a
    // pipe.
    std::cout << "service " << service.baseUrl() << "\n"
              << "demo mobile: " << config.demoMobile << "\n"
              << "demo password: " << config.demoPassword << "\n"
              << "ready" << std::endl;

    int signal = 0;
    // Sleeps until SIGINT or SIGTERM. One that came during the start stayed pending because both
    // are blocked, and is taken here at once.
    sigwait(&stopSignals, &signal);
    service.stop();
    // Only its own: a later service may have written the file meanwhile.
    if (runningService(pidFile) == ::getpid())
        std::filesystem::remove(pidFile);
    return 0;
}
