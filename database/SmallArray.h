// A run of plain elements held inline up to a fixed count and on the heap beyond it. Heap memory, once
// taken, is kept for later contents of any size until the array is emptied.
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
    T* Data() { return OnHeap() ? heap_ : inline_; }
    const T* Data() const { return OnHeap() ? heap_ : inline_; }

    // Growing zero-fills the new elements, the kept ones keep their values; 0 frees the heap.
    void Resize(SizeT n) {
        if (n == size_) return;
        if (n == 0) {
            Free();
            return;
        }
        if (n > Capacity()) {
            T* heap = new T[n];
            if (size_ > 0) std::memcpy(heap, Data(), size_ * sizeof(T));
            if (OnHeap()) delete[] heap_;
            heap_ = heap;
            capacity_ = n;
        }
        if (n > size_) std::memset(Data() + size_, 0, (n - size_) * sizeof(T));
        size_ = n;
    }

    // Sets the size for elements that are all written next: nothing is kept or zeroed.
    void ResizeForOverwrite(SizeT n) {
        if (n == 0) {
            Free();
            return;
        }
        if (n > Capacity()) {
            T* heap = new T[n];
            if (OnHeap()) delete[] heap_;
            heap_ = heap;
            capacity_ = n;
        }
        size_ = n;
    }

    // Replaces the contents with n elements from data, which may lie in this array.
    void Assign(const T* data, SizeT n) {
        if (n == 0) {
            Free();
            return;
        }
        if (n > Capacity()) {
            T* heap = new T[n];
            std::memcpy(heap, data, n * sizeof(T));
            if (OnHeap()) delete[] heap_;
            heap_ = heap;
            capacity_ = n;
        } else {
            std::memmove(Data(), data, n * sizeof(T));
        }
        size_ = n;
    }

  private:
    SizeT size_ = 0;
    // Above N while the elements live on the heap.
    SizeT capacity_ = N;
    union {
        T inline_[N] = {};
        T* heap_;
    };
    bool OnHeap() const { return capacity_ > N; }
    SizeT Capacity() const { return capacity_; }
    void Free() {
        if (OnHeap()) delete[] heap_;
        capacity_ = N;
        size_ = 0;
    }
    void Take(TSmallArray& other) noexcept {
        size_ = other.size_;
        capacity_ = other.capacity_;
        if (OnHeap())
            heap_ = other.heap_;
        else
            std::memcpy(inline_, other.inline_, sizeof(inline_));
        other.size_ = 0;
        other.capacity_ = N;
    }
};
