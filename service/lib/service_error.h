#pragma once

#include <stdexcept>

namespace nv::service {

// A failure of the service to start or to keep its files; the text says what to do.
class ServiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A request the service cannot read: answered with status 400 and the text as "message".
class BadRequest : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A request without the right "auth": answered with status 401 and the text as "message".
class Unauthorized : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A request without the admin token on an admin route: status 403.
class Forbidden : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace nv::service
