#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>

namespace nv::service {

struct X509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct PKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PKeyPtr = std::unique_ptr<EVP_PKEY, PKeyFree>;

// The service's own certificate authority and the server certificate it signed
// (RSA 2048, SHA-256; the server's names are IP:127.0.0.1 and DNS:localhost).
// Kept in a folder as ca.pem, ca-key.pem, server.pem and server-key.pem; the keys are 0600.
struct Certificates {
    X509Ptr caCert;
    PKeyPtr caKey;
    X509Ptr serverCert;
    PKeyPtr serverKey;
    std::filesystem::path caFile;

    // Reads the four files, or makes and writes a new set when any is missing or unreadable.
    static Certificates loadOrCreate(const std::filesystem::path& dir);
    // A fresh set, not written anywhere.
    static Certificates create(const std::string& authorityName);
    void write(const std::filesystem::path& dir);
};

std::string toPem(X509* cert);

}  // namespace nv::service
