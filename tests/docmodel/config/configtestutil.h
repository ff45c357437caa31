// Shared helpers of the configuration tests: a fresh configuration state per test.
#pragma once

#include "docmodel/config/configutil.h"

namespace configtest {

using namespace com::vorlen::pinwell::config;

// A new default root, no listener, no open transaction, no history.
inline Config *freshConfig()
{
    ConfigUtil *u = ConfigUtil::instance();
    u->setListener(nullptr);
    u->createConfig();
    u->discardTransaction();
    u->clearHistory();
    return ConfigUtil::currentConfig();
}

inline QList<com::vorlen::doc::Operation *> pendingOperations()
{
    return ConfigUtil::instance()->currentTransaction()->operationSet->operations;
}

} // namespace configtest
