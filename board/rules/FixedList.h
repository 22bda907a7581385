// A list of at most N values kept in place: the rules' cell and move lists never allocate.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>

namespace rules {

template <class T, std::size_t N>
class FixedList {
public:
    void push_back(const T& value) {
        assert(size_ < N);
        items_[size_++] = value;
    }
    void clear() { size_ = 0; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    const T& front() const { return items_[0]; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + size_; }
    bool contains(const T& value) const { return std::find(begin(), end(), value) != end(); }
    bool operator==(const FixedList& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

private:
    std::array<T, N> items_{};
    std::size_t size_ = 0;
};

}  // namespace rules
