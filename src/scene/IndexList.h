// The index list of one face component: a vector of 32-bit indices that
// holds up to four entries in place. Nearly every face is a triangle or a
// quad, so a face is read without a heap allocation, and a mesh of a few
// hundred thousand faces loads and frees without a million small blocks.
// Offers the part of std::vector's interface that faces use, and compares
// equal to a std::vector with the same entries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace plimbo {

class IndexList {
  public:
    using value_type = std::int32_t;
    using size_type = std::size_t;
    using iterator = std::int32_t*;
    using const_iterator = const std::int32_t*;

    IndexList() = default;
    IndexList(std::initializer_list<std::int32_t> values) { assign(values); }
    IndexList(const std::vector<std::int32_t>& values) { assign(values); }  // NOLINT: as vector
    IndexList(const IndexList& other) { assign(other.span()); }
    IndexList(IndexList&& other) noexcept { take(other); }
    IndexList& operator=(const IndexList& other) {
        if (this != &other) {
            assign(other.span());
        }
        return *this;
    }
    IndexList& operator=(IndexList&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    IndexList& operator=(std::initializer_list<std::int32_t> values) {
        assign(values);
        return *this;
    }
    IndexList& operator=(const std::vector<std::int32_t>& values) {
        assign(values);
        return *this;
    }
    ~IndexList() { release(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::int32_t* data() { return onHeap() ? heap_ : inline_; }
    const std::int32_t* data() const { return onHeap() ? heap_ : inline_; }
    std::int32_t* begin() { return data(); }
    std::int32_t* end() { return data() + size_; }
    const std::int32_t* begin() const { return data(); }
    const std::int32_t* end() const { return data() + size_; }
    std::int32_t& operator[](std::size_t i) { return data()[i]; }
    const std::int32_t& operator[](std::size_t i) const { return data()[i]; }
    const std::int32_t& at(std::size_t i) const {
        if (i >= size_) {
            throw std::out_of_range("IndexList::at");
        }
        return data()[i];
    }
    std::int32_t& at(std::size_t i) {
        if (i >= size_) {
            throw std::out_of_range("IndexList::at");
        }
        return data()[i];
    }

    // New entries are 0, as with std::vector.
    void resize(std::size_t count) {
        if (count <= kInline && !onHeap()) {
            // A face's three lists are sized on every face line: a fixed
            // four-entry select instead of a call to fill the new entries.
            for (std::uint32_t i = 0; i < kInline; ++i) {
                inline_[i] = i < size_ ? inline_[i] : 0;
            }
            size_ = static_cast<std::uint32_t>(count);
            return;
        }
        reserve(count);
        if (count > size_) {
            std::fill(data() + size_, data() + count, 0);
        }
        size_ = static_cast<std::uint32_t>(count);
    }
    void push_back(std::int32_t value) {
        if (size_ == capacity()) {
            reserve(std::size_t{2} * size_);
        }
        data()[size_++] = value;
    }
    void clear() { size_ = 0; }

    friend bool operator==(const IndexList& a, const IndexList& b) {
        return std::ranges::equal(a.span(), b.span());
    }
    friend bool operator==(const IndexList& a, const std::vector<std::int32_t>& b) {
        return std::ranges::equal(a.span(), b);
    }

  private:
    static constexpr std::uint32_t kInline = 4;

    std::span<const std::int32_t> span() const { return {data(), size_}; }
    bool onHeap() const { return capacity_ > kInline; }
    std::size_t capacity() const { return capacity_; }

    void reserve(std::size_t count) {
        if (count <= capacity_) {
            return;
        }
        auto bigger = std::make_unique_for_overwrite<std::int32_t[]>(count);
        std::copy(data(), data() + size_, bigger.get());
        release();
        heap_ = bigger.release();
        capacity_ = static_cast<std::uint32_t>(count);
    }
    void assign(std::span<const std::int32_t> values) {
        size_ = 0;
        reserve(values.size());
        std::copy(values.begin(), values.end(), data());
        size_ = static_cast<std::uint32_t>(values.size());
    }
    void release() {
        if (onHeap()) {
            delete[] heap_;
        }
        capacity_ = kInline;
    }
    // Takes what `other` holds and leaves it empty.
    void take(IndexList& other) {
        if (other.onHeap()) {
            heap_ = other.heap_;
        } else {
            std::copy(other.inline_, other.inline_ + other.size_, inline_);
        }
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.size_ = 0;
        other.capacity_ = kInline;
    }

    union {
        std::int32_t inline_[kInline] = {};
        std::int32_t* heap_;
    };
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = kInline;
};

}  // namespace plimbo
