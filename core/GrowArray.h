#pragma once

#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

// A growable array that holds its elements by value (or pointers, for arrays
// of pointers). Adding may move every element, so a pointer into the array is
// valid only until the array changes. Allocation failure is answered, never
// thrown: append answers null and reserve false, leaving the array as it was.
//
// The first allocation has room for ten elements; later ones add half the
// capacity again (at least ten), so that building an element with thousands
// of children costs linear, not quadratic, moving.
template <class T>
class GrowArray {
public:
    static constexpr int kFirstCapacity = 10;

    GrowArray() = default;
    GrowArray(const GrowArray&) = delete;
    GrowArray& operator=(const GrowArray&) = delete;
    GrowArray(GrowArray&& other) noexcept
        : items_(other.items_),
          count_(other.count_),
          capacity_(other.capacity_) {
        other.items_ = nullptr;
        other.count_ = other.capacity_ = 0;
    }
    ~GrowArray() {
        clear();
        std::free(items_);
    }

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    bool empty() const { return count_ == 0; }
    T* items() { return items_; }
    const T* items() const { return items_; }
    T& operator[](int index) { return items_[index]; }
    const T& operator[](int index) const { return items_[index]; }
    T& last() { return items_[count_ - 1]; }

    // Room for at least `capacity` elements without moving them again.
    bool reserve(int capacity) {
        if (capacity <= capacity_) return true;
        return moveTo(capacity);
    }

    // Gives back the unused room, moving the elements into a block of
    // exactly their size; false when that block cannot be had (the array is
    // then unchanged, and still correct).
    bool shrinkToFit() {
        if (count_ == capacity_) return true;
        if (count_ == 0) {
            std::free(items_);
            items_ = nullptr;
            capacity_ = 0;
            return true;
        }
        return moveTo(count_);
    }

    // Appends a default-constructed element (for class types whose members
    // all have initialisers; pointers are appended by value); null when out
    // of memory.
    T* append() {
        if (!makeRoom()) return nullptr;
        return new (&items_[count_++]) T;
    }
    T* append(T&& value) {
        if (!makeRoom()) return nullptr;
        return new (&items_[count_++]) T(std::move(value));
    }
    T* append(const T& value) {
        if (!makeRoom()) return nullptr;
        return new (&items_[count_++]) T(value);
    }

    // Removes the element at index; later elements move up one place.
    void removeAt(int index) {
        for (int i = index; i + 1 < count_; ++i) {
            items_[i].~T();
            new (&items_[i]) T(std::move(items_[i + 1]));
        }
        removeLast();
    }
    // Never reallocates, so the remaining elements stay where they are.
    void removeLast() { items_[--count_].~T(); }
    void clear() {
        while (count_ > 0) removeLast();
    }

private:
    bool moveTo(int capacity) {
        static_assert(std::is_nothrow_move_constructible<T>::value,
                      "elements are moved when the array grows");
        T* moved = static_cast<T*>(std::malloc(sizeof(T) * size_t(capacity)));
        if (moved == nullptr) return false;
        for (int i = 0; i < count_; ++i) {
            new (&moved[i]) T(std::move(items_[i]));
            items_[i].~T();
        }
        std::free(items_);
        items_ = moved;
        capacity_ = capacity;
        return true;
    }

    bool makeRoom() {
        if (count_ < capacity_) return true;
        int step = capacity_ / 2;
        if (step < kFirstCapacity) step = kFirstCapacity;
        return reserve(capacity_ + step);
    }

    T* items_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};
