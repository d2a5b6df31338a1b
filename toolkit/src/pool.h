// The kernel pool: named vectors of numbers or of strings, filled from text kernels.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

struct PoolValue {
    bool is_text = false;
    std::vector<double> numbers;       // when !is_text
    std::vector<std::string> texts;    // when is_text
};

class Pool {
public:
    // `=` replaces, `+=` (append) extends or creates; a type clash on append is SPICE(TYPEMISMATCH).
    void assign(const std::string& name, PoolValue value, bool append);
    void erase(std::string_view name);

    const PoolValue* find(std::string_view name) const;
    const std::vector<double>* numbers(std::string_view name) const;      // null if absent or text
    const std::vector<std::string>* texts(std::string_view name) const;   // null if absent or numeric

    // Changes whenever the pool does; caches compare it.
    std::uint64_t generation() const { return generation_; }

private:
    std::map<std::string, PoolValue, std::less<>> variables_;
    std::uint64_t generation_ = 0;
};

}  // namespace toolkit
