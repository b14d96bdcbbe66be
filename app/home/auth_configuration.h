#pragma once

#include "shell/api/api_conventions.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace nv {

class AppData;

// The auth configuration the service sends enciphered: the access string, the splash
// caption, the SMS-gateway settings and the newest Windows version.
class AuthConfiguration {
public:
    static constexpr const char* kPackageId = "com.norvado.app";
    // "nv-get-user-auth/com.norvado.app"
    static QString route();

    // GETs and opens it, bounded by AppData.globalApiTimeout. Throws AppException for every
    // failure: no answer, a time-out, a status other than 200, a body that does not open.
    static QCoro::Task<AuthConfiguration> fetch();

    // Opens an answer body {"key": Base64 of AES-256-CBC with PKCS#7}, with the key and
    // vector of ProgramSettings, or with these. Throws AnswerFormatException.
    static AuthConfiguration open(const QByteArray& body);
    static AuthConfiguration open(const QByteArray& body, const QByteArray& key, const QByteArray& iv);

    // A member of the configuration that holds a JSON text; none when it is missing or of
    // another kind.
    std::optional<QString> text(const QString& key) const;

    // Into the record, in this order: "id" as globalAuth, "caption" as globalCaption, the
    // two mail texts checked and dropped, the six SMS-gateway texts. A missing or non-text
    // member throws AnswerFormatException there; fields set before it keep their new values.
    void applyTo(AppData& data) const;

private:
    QHash<QString, QString> m_texts;
};

// True when `candidate` is a later version than `current`: both dotted whole numbers
// compared part by part (1.10 is after 1.9, 1.8 equals 1.8.0). False when either does not
// read as dotted numbers.
bool isNewerVersion(const QString& candidate, const QString& current);

// The splash screen's version check: the newest version text, as the service sent it, when
// it is later than AppData.globalAppVersion; none to go on, also on any failure.
QCoro::Task<std::optional<QString>> versionCheck();

enum class SecureAuthOutcome {
    Fresh,              // the fresh configuration is in AppData and stored
    GoingOnWithStored,  // the fetch failed; the stored access string and caption stand
    NoConnection,       // the fetch failed and nothing is stored: show the no-connection dialog
    OtherStatus,        // an answer of another status came, and nothing is stored: say what it was
    Unreadable,         // an answer came that does not open, and nothing is stored: say so
    StoreFailed,        // the configuration came, nothing is stored, and the store cannot keep it
                        // (a full disk): say why, not that the connection was lost
};

// The splash screen's configuration step. Opens the settings store when it could not be opened
// before (a full disk at start: a Retry once there is room goes on). Reads the stored "auth" and "caption" and the
// counter switches into AppData; calls startSignInRestore at once when both are stored,
// else once the fresh configuration is in, never on NoConnection. The callback is called
// from inside the task: a caller that can go away guards it. `status`, when given, receives the
// answer of another status (OtherStatus).
QCoro::Task<SecureAuthOutcome> getSecureAuth(std::function<void()> startSignInRestore, StatusAnswer* status = nullptr);

}  // namespace nv
