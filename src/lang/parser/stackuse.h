// Machine stack in use below an outer frame. Recursion over outside input is bounded by it as
// well as by a count of levels: what one level costs differs between compilers and builds.
#pragma once

#include <QtGlobal>

namespace com { namespace vorlen { namespace lang { namespace parser {

// The address of the calling frame, as the base or the current end of a measure.
#define PW_STACK_FRAME() reinterpret_cast<quintptr>(__builtin_frame_address(0))

// Bytes of stack between the frame at base and the frame at here (the stack grows down).
inline quintptr stackUsed(quintptr base, quintptr here) { return base > here ? base - here : here - base; }

}}}} // namespace com::vorlen::lang::parser
