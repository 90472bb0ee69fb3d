#pragma once

#include <functional>

namespace tuvo {

// The window's overlay as the floating controllers (slash menu, selection toolbar) see it:
// one entry per owner, a pop registration with the page (a back request closes the popup
// instead of leaving the page) and "after the next frame". The view implements it; tests
// fake it.
class PopupHost {
public:
  virtual ~PopupHost() = default;
  virtual void insertEntry(const void *owner) = 0;
  virtual void removeEntry(const void *owner) = 0;
  virtual void registerPop(const void *owner, std::function<void()> onPop) = 0;
  virtual void unregisterPop(const void *owner) = 0;
  virtual void afterFrame(std::function<void()> task) = 0;
};

}  // namespace tuvo
