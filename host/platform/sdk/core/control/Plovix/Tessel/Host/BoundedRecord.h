// Host only: a record of calls that keeps only its newest entries, so that a stand-in which
// records for tests stays within a bound in a process that runs for hours. Tests read the
// newest entries; the oldest go first once the record is full. The owner guards it.
#pragma once
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace Plovix {
namespace Tessel {
namespace Host {

template <class T>
class BoundedRecord {
 public:
  explicit BoundedRecord(size_t limit) : mLimit(limit) {}

  void push_back(T entry) {
    if (mEntries.size() == mLimit) mEntries.pop_front();
    mEntries.push_back(std::move(entry));
  }
  template <class... Args>
  void emplace_back(Args&&... args) {
    push_back(T(std::forward<Args>(args)...));
  }
  void clear() { mEntries.clear(); }
  size_t size() const { return mEntries.size(); }
  size_t limit() const { return mLimit; }
  typename std::deque<T>::const_iterator begin() const { return mEntries.begin(); }
  typename std::deque<T>::const_iterator end() const { return mEntries.end(); }
  // The entries kept, oldest first.
  operator std::vector<T>() const { return std::vector<T>(mEntries.begin(), mEntries.end()); }

 private:
  size_t mLimit;
  std::deque<T> mEntries;
};

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
