#include "app/main/registration.h"

namespace com::vorlen::pinwell {

void registerModules()
{
    // Each subsystem's modules join here, at their place in the start-up order.
}

} // namespace com::vorlen::pinwell
