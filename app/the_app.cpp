// The one application object of the program, built before main() runs.
#include "app/kestrune_app.h"

CKestruneApp theApp;
