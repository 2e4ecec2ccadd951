// Binds window handles to the objects that own them, so that code handed
// only a window can find its owner. An existing binding is never replaced;
// destroying the map forgets every binding.
#pragma once

#include <cstddef>
#include <map>

namespace plimbo {

template <typename T>
class HandleWindowInstanceMap {
  public:
    using Handle = const void*;

    virtual ~HandleWindowInstanceMap() = default;

    // Keeps the binding `handle` already has, if any.
    void bind(Handle handle, T* object) { map_.emplace(handle, object); }
    // The bound object, or null.
    T* lookup(Handle handle) const {
        const auto found = map_.find(handle);
        return found == map_.end() ? nullptr : found->second;
    }
    void unbind(Handle handle) { map_.erase(handle); }
    std::size_t size() const { return map_.size(); }

  private:
    std::map<Handle, T*> map_;
};

}  // namespace plimbo
