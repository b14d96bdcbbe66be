#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <exception>

namespace nv {

// A failure that callers catch and show (not a programming fault): a message and a
// prefix; the text form is the prefix followed directly by the message.
class AppException : public std::exception {
public:
    explicit AppException(QString message, QString prefix = {});

    const QString& message() const { return m_message; }
    const QString& prefix() const { return m_prefix; }
    QString toString() const { return m_prefix + m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QString m_prefix;
    QByteArray m_what;
};

class FetchDataException : public AppException {
public:
    explicit FetchDataException(QString message = QStringLiteral("No Internet connection"))
        : AppException(std::move(message), QStringLiteral("Error During Communication: "))
    {
    }
};

// A request that got no HTTP answer: no network, a refused or broken connection, a failed
// certificate check, a malformed answer. Callers show it as a lost connection.
class NetworkException : public AppException {
public:
    NetworkException(QNetworkReply::NetworkError error, QString detail)
        : AppException(std::move(detail), QStringLiteral("Connection failed: ")), m_error(error)
    {
    }
    QNetworkReply::NetworkError error() const { return m_error; }

private:
    QNetworkReply::NetworkError m_error;
};

// A caller's own bound on a request passed (see withTimeout); the request itself goes on.
class TimeoutException : public AppException {
public:
    TimeoutException() : AppException(QStringLiteral("The web service did not answer in time"), QStringLiteral("Timeout: ")) {}
};

// No answer at all (an answer of another status is a StatusAnswerException).
class NoInternetException : public AppException {
public:
    NoInternetException() : AppException(QStringLiteral("No Internet Connection")) {}
};

// An answer whose body does not have the expected form.
class AnswerFormatException : public AppException {
public:
    explicit AnswerFormatException(QString detail) : AppException(std::move(detail), QStringLiteral("Unreadable answer: ")) {}
};

}  // namespace nv
