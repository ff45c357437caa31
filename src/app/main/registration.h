// Module registration: attaches every feature module's constructor to its trigger event, in the
// program's fixed order. Called by main before the application object exists.
#pragma once

namespace com::vorlen::pinwell {

void registerModules();

} // namespace com::vorlen::pinwell
