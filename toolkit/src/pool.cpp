/*
 * Keeps a map from names to values that are each either numbers or strings, and counts changes so
 * that a cache can see when its copy is stale. Assignment and erasure step the counter, while the
 * typed lookups go through find and then test the stored type.
 */
#include "pool.h"

#include "errors.h"

namespace toolkit {

void Pool::assign(const std::string& name, PoolValue value, bool append) {
    auto it = variables_.find(name);
    if (append && it != variables_.end()) {
        PoolValue& old = it->second;
        // Checked before either insert and before the counter moves, so a refused append leaves
        // both the variable and generation_ as they were.
        if (old.is_text != value.is_text)
            fail("SPICE(TYPEMISMATCH)", "The kernel variable " + name + " holds " +
                                            (old.is_text ? "strings" : "numbers") + "; " +
                                            (value.is_text ? "strings" : "numbers") + " cannot be appended to it.");
        old.numbers.insert(old.numbers.end(), value.numbers.begin(), value.numbers.end());
        old.texts.insert(old.texts.end(), std::make_move_iterator(value.texts.begin()),
                         std::make_move_iterator(value.texts.end()));
    } else if (it != variables_.end()) {
        it->second = std::move(value);
    } else {
        variables_.emplace(name, std::move(value));
    }
    ++generation_;
}

void Pool::erase(std::string_view name) {
    if (auto it = variables_.find(name); it != variables_.end()) {
        variables_.erase(it);
        // Erasing an absent name does not count as a change, so caches stay valid.
        ++generation_;
    }
}

const PoolValue* Pool::find(std::string_view name) const {
    auto it = variables_.find(name);
    return it == variables_.end() ? nullptr : &it->second;
}

const std::vector<double>* Pool::numbers(std::string_view name) const {
    const PoolValue* v = find(name);
    return v && !v->is_text ? &v->numbers : nullptr;
}

const std::vector<std::string>* Pool::texts(std::string_view name) const {
    const PoolValue* v = find(name);
    return v && v->is_text ? &v->texts : nullptr;
}

}  // namespace toolkit
