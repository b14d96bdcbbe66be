/*
 * Turns the service's settings into "key = value" text and back, and makes the values that are
 * missing. One table pairs the keys with the members and drives both parse and toText, so the two
 * agree on the names. loadOrCreate reads the file, lets fillMissing close the gaps and writes the
 * file only when there was something to fill.
 */
#include "service/lib/service_config.h"

#include "service/lib/files.h"

#include <array>
#include <sstream>
#include <utility>

namespace nv::service {

namespace {

using Field = std::pair<const char*, std::string ServiceConfig::*>;

// A member left out of this table would keep its default on reading and be lost on writing.
constexpr std::array kFields{
    Field{"cipher_key", &ServiceConfig::cipherKey},
    Field{"cipher_iv", &ServiceConfig::cipherIv},
    Field{"access_string", &ServiceConfig::accessString},
    Field{"caption", &ServiceConfig::caption},
    Field{"windows_version", &ServiceConfig::windowsVersion},
    Field{"smtp_username", &ServiceConfig::smtpUsername},
    Field{"smtp_password", &ServiceConfig::smtpPassword},
    Field{"demo_mobile", &ServiceConfig::demoMobile},
    Field{"demo_password", &ServiceConfig::demoPassword},
    Field{"admin_token", &ServiceConfig::adminToken},
};

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    // Text of blanks alone ends here; substr at npos would throw.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

ServiceConfig ServiceConfig::parse(const std::string& text)
{
    ServiceConfig config;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The first '=' splits the line, so "a = b=c" gives the key "a" and the value "b=c". A key
        // given twice keeps its last value, and an unknown key is passed over.
        const auto eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos)
            continue;
        const std::string key = trimmed(line.substr(0, eq));
        for (const auto& [name, member] : kFields) {
            if (key == name)
                config.*member = trimmed(line.substr(eq + 1));
        }
    }
    return config;
}

std::string ServiceConfig::toText() const
{
    std::string out = "# Settings of the local Norvado service. Keep this file private.\n";
    for (const auto& [name, member] : kFields)
        out += std::string(name) + " = " + this->*member + "\n";
    return out;
}

bool ServiceConfig::complete() const
{
    // These tests must agree with those of fillMissing: a value refused here but not remade there
    // would have the file rewritten at each start.
    return cipherKey.size() == 32 && cipherIv.size() == 16 && !accessString.empty() && !smtpPassword.empty()
        && !demoPassword.empty() && adminToken.size() >= 32 && !demoMobile.empty();
}

void ServiceConfig::fillMissing()
{
    if (cipherKey.size() != 32)
        cipherKey = randomAlnum(32);
    if (cipherIv.size() != 16)
        cipherIv = randomAlnum(16);
    if (accessString.empty())
        accessString = randomAlnum(32);
    if (smtpPassword.empty())
        smtpPassword = randomAlnum(16);
    if (demoPassword.empty())
        demoPassword = randomAlnum(10);
    if (adminToken.size() < 32)
        adminToken = randomAlnum(40);
    if (demoMobile.empty())
        demoMobile = ServiceConfig{}.demoMobile;
}

ServiceConfig ServiceConfig::loadOrCreate(const std::filesystem::path& file)
{
    const auto text = readFile(file);
    ServiceConfig config = text ? parse(*text) : ServiceConfig{};
    // A complete file stays untouched. An incomplete one is written anew from the members, which
    // drops comments and unknown keys added by hand.
    if (!text || !config.complete()) {
        config.fillMissing();
        writePrivateFile(file, config.toText());
    }
    return config;
}

}  // namespace nv::service
