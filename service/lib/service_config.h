#pragma once

#include <filesystem>
#include <string>

namespace nv::service {

// The service's own settings, kept in DATA_DIR/service.conf (mode 0600, "key = value" lines).
// Missing values are made at the first start and written back.
struct ServiceConfig {
    std::string cipherKey;        // 32 letters and digits: key of the auth configuration
    std::string cipherIv;         // 16 letters and digits: its vector
    std::string accessString;     // "id" of the auth configuration, sent back as "auth"
    std::string caption = "Billing made simple for every shop";
    std::string windowsVersion = "1.8.1";
    std::string smtpUsername = "mailer@norvado.invalid";
    std::string smtpPassword;     // a dummy text, made at random
    std::string demoMobile = "9000000001";
    std::string demoPassword;     // the demo account's password in the clear, so it can be printed
    std::string adminToken;       // guards the admin routes

    static ServiceConfig loadOrCreate(const std::filesystem::path& file);
    static ServiceConfig parse(const std::string& text);
    std::string toText() const;
    // True when every made value is present (nothing had to be filled in).
    bool complete() const;
    void fillMissing();
};

}  // namespace nv::service
