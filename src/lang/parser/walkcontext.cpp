#include "lang/parser/walkcontext.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

WalkContext::WalkContext()
    : enterProcs(new utils::GLP3<MyNode *, float, float>),
      leaveProcs(new utils::GLP3<MyNode *, float, float>),
      enterFuncs(new utils::GLF3<MyNode *, float, float, WalkProcFlag>),
      leaveFuncs(new utils::GLF3<MyNode *, float, float, WalkProcFlag>)
{
}

WalkContext::~WalkContext()
{
    // the points first; the units they list belong to the flows this context owns
    delete enterProcs;
    delete leaveProcs;
    delete enterFuncs;
    delete leaveFuncs;
}

}}}} // namespace com::vorlen::lang::parser
