#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nv::json {

// A JSON text, or a value in it, that does not follow the read rules. The reader of a record
// or of a list stops at the first one and returns nothing; where() names the place, as in
// [3].redeemed_loyalty_points[0].loyalty_points.
class ReadError : public std::exception {
public:
    explicit ReadError(std::string problem) : m_problem(std::move(problem)) {}

    const std::string& where() const noexcept { return m_where; }
    const std::string& problem() const noexcept { return m_problem; }
    const char* what() const noexcept override;

    // Puts the key or the list position that contains the failing value in front of where().
    void insideKey(std::string_view key);
    void insideItem(std::size_t index);

private:
    std::string m_where;
    std::string m_problem;
    mutable std::string m_what;
};

}  // namespace nv::json
