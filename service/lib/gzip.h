#pragma once

#include <string>
#include <string_view>

namespace nv::service {

// The bytes in gzip form at zlib's fastest level: an 80 MB item list takes well under a second.
std::string gzipFast(std::string_view bytes);

// The request's Accept-Encoding names gzip (and does not refuse it with q=0).
bool acceptsGzip(std::string_view acceptEncoding);

}  // namespace nv::service
