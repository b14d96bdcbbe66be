// The auth configuration: what the program fetches before anyone signs in.
#include "service/lib/routes/routes.h"
#include "service/lib/service.h"

#include "platform/cipher/aes_cbc.h"
#include "platform/cipher/base64.h"

namespace nv::service {

// Turns the service's settings into one JSON object and answers it encrypted on a GET route. The
// handler dumps the object to bytes, encrypts them with AES-256 in CBC mode and puts the Base64
// text of the result under the single name "key". A reader has to undo these steps in reverse:
// decode the Base64, decrypt with the same key and IV, then parse the JSON.
nv::json::Json authConfiguration(const ServiceConfig& config, const std::string& baseUrl)
{
    nv::json::Json out;
    out["id"] = config.accessString;
    out["caption"] = config.caption;
    out["norvado_windows_version"] = config.windowsVersion;
    out["smtp_username"] = config.smtpUsername;
    out["smtp_password"] = config.smtpPassword;
    // The gateway is this service itself, so the texts sent land in its request log.
    out["sms_gateway_api_link"] = baseUrl + "nv-sms-gateway?userid=";
    out["sms_gateway_userid"] = "norvado";
    out["sms_gateway_dltid"] = "1107160000000000001";
    out["sms_gateway_tempid"] = "1107160000000000002";
    out["sms_gateway_senderid"] = "NRVDO";
    out["sms_gateway_sender_name"] = "Norvado";
    return out;
}

void registerAuthRoutes(RouteTable& table)
{
    table.get("nv-get-user-auth/com.norvado.app", Access::Open, [](const RouteRequest& req) {
        // One copy of the settings serves the whole answer, so the fields, the key and the IV
        // belong together.
        const ServiceConfig config = req.service.config();
        const QByteArray plain = QByteArray::fromStdString(nv::json::dump(authConfiguration(config, req.service.baseUrl())));
        const QByteArray sealed = nv::cipher::encryptAes256Cbc(QByteArray::fromStdString(config.cipherKey),
                                                               QByteArray::fromStdString(config.cipherIv), plain);
        return Reply::json(nv::json::Json{{"key", nv::cipher::toBase64(sealed).toStdString()}});
    });
}

}  // namespace nv::service
