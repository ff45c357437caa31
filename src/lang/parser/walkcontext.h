// The context of one parse-tree walk: listener points that handlers subscribe
// to as flow wait units, and a walk state through which they end the walk early.
#pragma once

#include "shell/flow/gu.h"
#include "shell/flow/listenerpoints.h"
#include "lang/parser/mynode.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

// Results of the function points; WalkOn lets the walk go on.
enum WalkProcFlag : int {
    WalkOn = 1,
    WalkSkipNode = 2,
    WalkStop = 3,
};

class WalkContext : public utils::GuContext {
public:
    WalkContext();
    ~WalkContext() override;

    utils::GLP3<MyNode *, float, float> *enterProcs;
    utils::GLP3<MyNode *, float, float> *leaveProcs;
    utils::GLF3<MyNode *, float, float, WalkProcFlag> *enterFuncs;
    utils::GLF3<MyNode *, float, float, WalkProcFlag> *leaveFuncs;
    // A WalkProcFlag: WalkOn, WalkSkipNode ends the visit of the current node, WalkStop ends
    // the whole walk.
    int walkState = WalkOn;
};

}}}} // namespace com::vorlen::lang::parser
