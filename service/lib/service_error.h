#pragma once

#include <stdexcept>

namespace nv::service {

// A failure of the service to start or to keep its files; the text says what to do.
class ServiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace nv::service
