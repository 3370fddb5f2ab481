// ComException: what a failed drawing creation call throws, by value. It
// carries the call's result and the text of the call, so that whoever reports
// it can name both.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace render {

struct ComException {
  ComException(const char* callText, HRESULT result) : hr(result), text(callText) {}

  HRESULT hr;        // the negative result of the call
  std::string text;  // the call as the program makes it
};

}  // namespace render
