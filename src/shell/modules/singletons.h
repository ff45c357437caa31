// The singleton table. Every singleton is held in a global pointer of its own, defined beside
// its class; nothing looks one up by name or number. Four kinds exist:
// - created at load, before main: contexts and states, the configuration, formula-operation and
//   document roots with their utils (loadTimeInstance below); never deleted;
// - the main window, published by main (mainWindow(), app/ui/helpers.h);
// - the feature modules, made and deleted by their own life cycle (featuremodule.h);
// - created by their instance() on first use: the language objects and the owners of tool
//   windows.
#pragma once

namespace com { namespace vorlen { namespace pinwell {

// The pointer of a load-time singleton, created when still null. The pointer must be
// constant-initialised to null and a load-time initialiser of its own file must call this:
// the object then exists before main, and a read from another file's load-time initialiser that
// happens to run earlier creates it instead of seeing null. The constructors use no other
// singleton and need no application object.
template <class T>
T *loadTimeInstance(T *&slot)
{
    if (!slot)
        slot = new T();
    return slot;
}

}}} // namespace com::vorlen::pinwell
