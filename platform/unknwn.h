// IUnknown: the reference counting every drawing and text interface shares.
// Every object is made with a reference count of 1 for the caller and
// deletes itself when Release brings the count to 0. Holds no Qt.
#pragma once

using ULONG = unsigned long;

class IUnknown {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  IUnknown() = default;
  IUnknown(const IUnknown&) = default;
  IUnknown& operator=(const IUnknown&) = default;
  virtual ~IUnknown() = default;
};
