// The application object: prepares the user-interface libraries and runs the
// main dialog modally; the program ends when the dialog closes.
#pragma once

#include "platform/winapp.h"

class CKestruneApp : public CWinApp {
 public:
  CKestruneApp();
  ~CKestruneApp() override;

  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};
