#pragma once
// Points and boxes in the plane of a picture, in the painter's units.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>

namespace simulator {

struct Point2 {
  double x = 0.0, y = 0.0;  // y grows downwards, as on a screen
};

struct Rect2 {
  double left = 0.0, top = 0.0, width = 0.0, height = 0.0;
};

// A polygon's corners: up to four held in place, more on the heap. Most polygons of a picture are
// quadrilaterals and a picture has tens of thousands of them, whose corners then cost no allocation.
class PointList {
public:
  static constexpr size_t kInPlace = 4;

  PointList() = default;
  PointList(std::initializer_list<Point2> points) { assign(points.begin(), points.end()); }
  PointList(const PointList& other) { assign(other.begin(), other.end()); }
  PointList(PointList&& other) noexcept { Take(other); }
  PointList& operator=(const PointList& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  PointList& operator=(PointList&& other) noexcept {
    if (this != &other) Take(other);
    return *this;
  }
  ~PointList() = default;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Point2* data() { return heap_ ? heap_.get() : inPlace_; }
  const Point2* data() const { return heap_ ? heap_.get() : inPlace_; }
  Point2* begin() { return data(); }
  Point2* end() { return data() + size_; }
  const Point2* begin() const { return data(); }
  const Point2* end() const { return data() + size_; }
  Point2& operator[](size_t i) { return data()[i]; }
  const Point2& operator[](size_t i) const { return data()[i]; }
  Point2& front() { return data()[0]; }
  const Point2& front() const { return data()[0]; }
  Point2& back() { return data()[size_ - 1]; }
  const Point2& back() const { return data()[size_ - 1]; }

  void clear() { size_ = 0; }
  void reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    auto grown = std::make_unique<Point2[]>(capacity);
    std::copy(begin(), end(), grown.get());
    heap_ = std::move(grown);
    capacity_ = capacity;
  }
  void push_back(const Point2& p) {
    if (size_ == capacity_) {
      const Point2 copy = p;  // p may lie in the storage that grows
      reserve(2 * capacity_);
      data()[size_++] = copy;
      return;
    }
    data()[size_++] = p;
  }
  template <typename Iterator>
  void assign(Iterator first, Iterator last) {
    const auto count = static_cast<size_t>(std::distance(first, last));
    if (count > capacity_) {
      size_ = 0;  // nothing to keep
      reserve(count);
    }
    std::copy(first, last, data());
    size_ = count;
  }
  void swap(PointList& other) noexcept {
    PointList taken(std::move(other));
    other = std::move(*this);
    *this = std::move(taken);
  }

private:
  void Take(PointList& other) noexcept {
    heap_ = std::move(other.heap_);
    capacity_ = other.capacity_;
    size_ = other.size_;
    if (!heap_) std::copy(other.inPlace_, other.inPlace_ + size_, inPlace_);
    other.capacity_ = kInPlace;
    other.size_ = 0;
  }

  std::unique_ptr<Point2[]> heap_;  // none while the corners fit in place
  size_t size_ = 0, capacity_ = kInPlace;
  Point2 inPlace_[kInPlace];
};

}  // namespace simulator
