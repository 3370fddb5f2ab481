// The application object: prepares the user-interface libraries and runs the
// main dialog modally; the program ends when the dialog closes.
#pragma once

#include <exception>
#include <string>

#include "platform/winapp.h"

class CKestruneApp : public CWinApp {
 public:
  CKestruneApp();
  ~CKestruneApp() override;

  BOOL InitInstance() override;

  // Ends the program in the words of DescribeException.
  [[noreturn]] void ProcessWndProcException(std::exception_ptr error, UINT message) override;
  // The words of the error box that ends the program on `error`: a failed
  // drawing call is named with its result in hexadecimal.
  std::string DescribeException(std::exception_ptr error) const;

  DECLARE_MESSAGE_MAP()
};
