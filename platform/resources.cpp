// The registry of the module's resources.
#include "platform/resources.h"

#include <stdexcept>

namespace platform {
namespace {

// Keeps one process-wide pointer to the module's resource tables, set and cleared by the
// registration object and read by the lookups, which scan in order and return pointers into those
// tables.
const ModuleResources*& Registered() {
  static const ModuleResources* resources = nullptr;
  return resources;
}

}  // namespace

ResourceRegistration::ResourceRegistration(const ModuleResources& resources) {
  // Throwing here leaves the first registration in force: a constructor that throws never gets its
  // destructor run.
  if (Registered() != nullptr) throw std::logic_error("a module registers its resources once");
  // Only the address is kept, so the tables must outlive the registration.
  Registered() = &resources;
}

ResourceRegistration::~ResourceRegistration() { Registered() = nullptr; }

const DialogTemplate* FindDialogTemplate(UINT id) {
  if (Registered() == nullptr) return nullptr;
  for (const DialogTemplate& dialog : Registered()->dialogs) {
    if (dialog.id == id) return &dialog;
  }
  return nullptr;
}

const IconResource* FindIcon(UINT id) {
  if (Registered() == nullptr) return nullptr;
  for (const IconResource& icon : Registered()->icons) {
    if (icon.id == id) return &icon;
  }
  return nullptr;
}

const VersionResource* FindVersion() {
  return Registered() != nullptr ? Registered()->version : nullptr;
}

}  // namespace platform
