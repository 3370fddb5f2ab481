// ComPtr<T>: the reference-counted holder of one drawing interface. It owns
// one reference; copying adds one, destruction and refilling release it.
// Holds no Qt.
#pragma once

#include <cstddef>
#include <utility>

namespace platform {

template <class T>
class ComPtr {
 public:
  constexpr ComPtr() noexcept = default;
  constexpr ComPtr(std::nullptr_t) noexcept {}
  // Takes a reference of its own: the caller keeps the one it had.
  explicit ComPtr(T* ptr) noexcept : m_ptr(ptr) { AddRefHeld(); }

  ComPtr(const ComPtr& other) noexcept : m_ptr(other.m_ptr) { AddRefHeld(); }
  ComPtr(ComPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}

  ComPtr& operator=(const ComPtr& other) noexcept {
    ComPtr(other).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    ComPtr(std::move(other)).Swap(*this);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }

  ~ComPtr() { Reset(); }

  T* Get() const noexcept { return m_ptr; }
  T* operator->() const noexcept { return m_ptr; }
  explicit operator bool() const noexcept { return m_ptr != nullptr; }

  // The address of the stored pointer, for a call that fills it; releases
  // nothing, so it is meant for an empty holder.
  T** GetAddressOf() noexcept { return &m_ptr; }
  T* const* GetAddressOf() const noexcept { return &m_ptr; }

  // Empties the holder, then yields the address for a call that fills it.
  T** ReleaseAndGetAddressOf() noexcept {
    Reset();
    return &m_ptr;
  }

  // Empties the holder: the stored pointer is null before the old interface
  // is released, so a Release that looks at the holder finds it empty.
  // Returns the count the release left, 0 when the holder was empty.
  unsigned long Reset() noexcept {
    T* old = std::exchange(m_ptr, nullptr);
    return old != nullptr ? old->Release() : 0;
  }

  void Swap(ComPtr& other) noexcept { std::swap(m_ptr, other.m_ptr); }

 private:
  void AddRefHeld() const noexcept {
    if (m_ptr != nullptr) {
      m_ptr->AddRef();
    }
  }

  T* m_ptr = nullptr;
};

}  // namespace platform

using platform::ComPtr;
