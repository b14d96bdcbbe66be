#pragma once

#include <string_view>

namespace nv::service {

// The bytes are a WebP picture as the program prepares them: a RIFF container of the "WEBP" form
// whose size fits the bytes, holding first a "VP8 " (lossy), "VP8L" (lossless) or "VP8X"
// (extended) chunk that fits too, with the signature of its kind and a width and height above 0.
// The picture itself is not decoded: this tells a picture from a page, a script or noise.
bool isWebPPicture(std::string_view bytes);

}  // namespace nv::service
