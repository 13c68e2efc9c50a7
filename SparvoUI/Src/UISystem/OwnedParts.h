// Widgets keep their parts in vectors of plain pointers. A new part joins its vector or is
// deleted, never left unowned: a part files its elements in the draw manager as it is built,
// and only its destructor takes them out.
#pragma once
#include <memory>
#include <vector>

namespace BaseUI {

template <class T>
T* Adopt(std::vector<T*>& parts, std::unique_ptr<T> part) {
  parts.push_back(part.get());
  return part.release();
}

}  // namespace BaseUI
