/*
 * Compresses an answer in one zlib call and decides from a request's Accept-Encoding whether gzip
 * may be used. The two functions share no state: a caller asks acceptsGzip first and calls
 * gzipFast if it agrees.
 */
#include "service/lib/gzip.h"

#include "service/lib/service_error.h"
#include "service/lib/text.h"

#include <zlib.h>

#include <algorithm>

namespace nv::service {

std::string gzipFast(std::string_view bytes)
{
    z_stream stream{};
    // 15 window bits, +16 for the gzip wrapper.
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ServiceError("zlib did not start");
    // deflateBound gives the largest size the output can need, so one deflate call with Z_FINISH
    // has room to end the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // Cuts the buffer from the bound to the bytes really written. The result is checked only after
    // deflateEnd, so zlib's memory is released before a throw too.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw ServiceError("zlib could not compress the answer");
    return out;
}

bool acceptsGzip(std::string_view acceptEncoding)
{
    size_t start = 0;
    // Takes one comma-separated item a round: "br, gzip;q=0.5" gives "br", then " gzip;q=0.5". The
    // first item named gzip decides, and "*" does not count as gzip.
    while (start < acceptEncoding.size()) {
        size_t end = acceptEncoding.find(',', start);
        if (end == std::string_view::npos)
            end = acceptEncoding.size();
        std::string_view item = acceptEncoding.substr(start, end - start);
        start = end + 1;
        const size_t semicolon = item.find(';');
        std::string_view name = item.substr(0, semicolon);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        if (!equalsNoCase(name, "gzip"))
            continue;
        if (semicolon == std::string_view::npos)
            return true;
        std::string_view params = item.substr(semicolon + 1);
        // The search gives npos when there are only blanks, and min() turns that into removing
        // them all. For "q=0.5" the check below finds the "5", so gzip is accepted.
        params.remove_prefix(std::min(params.find_first_not_of(' '), params.size()));
        // "q=0", "q=0.0", "q=0.000": refused.
        if (params.starts_with("q=0") && params.find_first_not_of("0.", 2) == std::string_view::npos)
            return false;
        return true;
    }
    return false;
}

}  // namespace nv::service
