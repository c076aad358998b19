// A run of plain elements held inline up to a fixed count and on the heap beyond it.
#pragma once

#include <algorithm>
#include <cstring>
#include <type_traits>

template <class T, class SizeT, SizeT N> class TSmallArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    TSmallArray() = default;
    TSmallArray(const TSmallArray& other) { Assign(other.Data(), other.size_); }
    TSmallArray(TSmallArray&& other) noexcept { Take(other); }
    TSmallArray& operator=(const TSmallArray& other) {
        if (this != &other) Assign(other.Data(), other.size_);
        return *this;
    }
    TSmallArray& operator=(TSmallArray&& other) noexcept {
        if (this != &other) {
            Free();
            Take(other);
        }
        return *this;
    }
    ~TSmallArray() { Free(); }

    SizeT Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    T* Data() { return size_ > N ? heap_ : inline_; }
    const T* Data() const { return size_ > N ? heap_ : inline_; }

    // Growing zero-fills the new elements, the kept ones keep their values; 0 frees the heap.
    void Resize(SizeT n) {
        if (n == size_) return;
        if (n <= N) {
            if (size_ > N) {
                T* heap = heap_;
                std::memcpy(inline_, heap, n * sizeof(T));
                delete[] heap;
            } else if (n > size_) {
                std::memset(inline_ + size_, 0, (n - size_) * sizeof(T));
            }
        } else {
            T* heap = new T[n];
            const SizeT keep = std::min(n, size_);
            if (keep > 0) std::memcpy(heap, Data(), keep * sizeof(T));
            std::memset(heap + keep, 0, (n - keep) * sizeof(T));
            if (size_ > N) delete[] heap_;
            heap_ = heap;
        }
        size_ = n;
    }

    // Sets the size for elements that are all written next: nothing is kept or zeroed.
    void ResizeForOverwrite(SizeT n) {
        if (n == size_) return;
        Free();
        if (n > N) heap_ = new T[n];
        size_ = n;
    }

    // Replaces the contents with n elements from data, which may lie in this array.
    void Assign(const T* data, SizeT n) {
        if (n <= N) {
            T elements[N];
            if (n > 0) std::memcpy(elements, data, n * sizeof(T));
            Free();
            if (n > 0) std::memcpy(inline_, elements, n * sizeof(T));
            size_ = n;
            return;
        }
        T* heap = new T[n];
        std::memcpy(heap, data, n * sizeof(T));
        Free();
        heap_ = heap;
        size_ = n;
    }

  private:
    SizeT size_ = 0;
    union {
        T inline_[N] = {};
        T* heap_;
    };
    void Free() {
        if (size_ > N) delete[] heap_;
        size_ = 0;
    }
    void Take(TSmallArray& other) noexcept {
        size_ = other.size_;
        if (size_ > N)
            heap_ = other.heap_;
        else
            std::memcpy(inline_, other.inline_, sizeof(inline_));
        other.size_ = 0;
    }
};
