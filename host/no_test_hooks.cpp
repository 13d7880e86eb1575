#include "app.h"

namespace nodeloom {

// The production build carries no automation.
void installTestHooks(App&) {}

}  // namespace nodeloom
