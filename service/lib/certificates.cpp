/*
 * Makes a local certificate authority and a server certificate signed by it, and keeps both with
 * their keys as PEM files in one folder. loadOrCreate reads the four files and, when they do not
 * form a usable set, has create build a new one and write store it. Both certificates go through
 * the same steps: key, basic fields, issuer, extensions, then the signature. Certificates, keys
 * and BIOs sit in owning pointers, so a ServiceError thrown halfway frees those already made.
 */
#include "service/lib/certificates.h"

#include "service/lib/files.h"
#include "service/lib/service_error.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace nv::service {

namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

PKeyPtr newRsaKey()
{
    PKeyPtr key(EVP_RSA_gen(2048));
    if (!key)
        throw ServiceError("could not make an RSA key");
    return key;
}

// The context holds both certificates because some values are worked out from them: "hash" from
// the public key of `cert`, "keyid:always" from the key identifier of `issuer`. So the key must be
// set, and the issuer's identifier added, before an extension that needs it.
void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        throw ServiceError(std::string("could not make the certificate extension ") + value);
    // X509_add_ext stores a copy (-1 puts it at the end), so the original still has to be freed
    // here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509Ptr newCertificate(EVP_PKEY* key, const std::string& commonName, long days)
{
    X509Ptr cert(X509_new());
    // Versions count from 0: 2 means X.509 v3, which extensions need.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit cleared the serial is not negative and fits in 16 bytes: a first byte of
    // 0xff becomes 0x7f.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // A start 24 hours back lets a client whose clock is up to a day behind accept the
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24L * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Norvado"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return cert;
}

void sign(X509* cert, EVP_PKEY* key)
{
    if (X509_sign(cert, key, EVP_sha256()) <= 0)
        throw ServiceError("could not sign a certificate");
}

// Null when the file cannot be opened; loadCert and loadKey then return null too, which
// loadOrCreate takes as an incomplete set.
BioPtr readBio(const std::filesystem::path& file)
{
    return BioPtr(BIO_new_file(file.c_str(), "r"));
}

std::string bioText(BIO* bio)
{
    char* data = nullptr;
    // `data` points into the BIO's own buffer, so the text is copied out before the caller frees
    // the BIO.
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(size));
}

std::string keyPem(EVP_PKEY* key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    return bioText(bio.get());
}

X509Ptr loadCert(const std::filesystem::path& file)
{
    BioPtr bio = readBio(file);
    return X509Ptr(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

PKeyPtr loadKey(const std::filesystem::path& file)
{
    BioPtr bio = readBio(file);
    return PKeyPtr(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

}  // namespace

std::string toPem(X509* cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), cert);
    return bioText(bio.get());
}

Certificates Certificates::create(const std::string& authorityName)
{
    Certificates set;
    set.caKey = newRsaKey();
    set.caCert = newCertificate(set.caKey.get(), authorityName, 3650);
    // The authority is its own issuer, which makes this a self-signed root.
    X509_set_issuer_name(set.caCert.get(), X509_get_subject_name(set.caCert.get()));
    addExtension(set.caCert.get(), set.caCert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(set.caCert.get(), set.caCert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(set.caCert.get(), set.caCert.get(), NID_subject_key_identifier, "hash");
    sign(set.caCert.get(), set.caKey.get());

    set.serverKey = newRsaKey();
    set.serverCert = newCertificate(set.serverKey.get(), "localhost", 825);
    X509_set_issuer_name(set.serverCert.get(), X509_get_subject_name(set.caCert.get()));
    addExtension(set.serverCert.get(), set.caCert.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(set.serverCert.get(), set.caCert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(set.serverCert.get(), set.caCert.get(), NID_ext_key_usage, "serverAuth");
    addExtension(set.serverCert.get(), set.caCert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    addExtension(set.serverCert.get(), set.caCert.get(), NID_authority_key_identifier, "keyid:always");
    // Signed last and with the authority's key: the signature covers the names and extensions, so
    // a later change would invalidate it.
    sign(set.serverCert.get(), set.caKey.get());
    return set;
}

void Certificates::write(const std::filesystem::path& dir)
{
    writePrivateFile(dir / "ca-key.pem", keyPem(caKey.get()));
    writePrivateFile(dir / "server-key.pem", keyPem(serverKey.get()));
    writePrivateFile(dir / "server.pem", toPem(serverCert.get()));
    // In an empty folder, a write cut short before this file leaves the set incomplete, and the
    // next loadOrCreate starts afresh.
    writePrivateFile(dir / "ca.pem", toPem(caCert.get()));
    caFile = dir / "ca.pem";
}

Certificates Certificates::loadOrCreate(const std::filesystem::path& dir)
{
    Certificates set;
    set.caCert = loadCert(dir / "ca.pem");
    set.caKey = loadKey(dir / "ca-key.pem");
    set.serverCert = loadCert(dir / "server.pem");
    set.serverKey = loadKey(dir / "server-key.pem");
    // The null tests come first, as the key check needs both objects; it then proves that the
    // server key belongs to the server certificate.
    if (set.caCert && set.caKey && set.serverCert && set.serverKey
        && X509_check_private_key(set.serverCert.get(), set.serverKey.get()) == 1) {
        set.caFile = dir / "ca.pem";
        return set;
    }
    set = create("Norvado Local Service CA");
    set.write(dir);
    return set;
}

}  // namespace nv::service
