// Feature modules: QObjects that exist only while their flow runs. A module is built by the
// first firing of its trigger (a firing while it exists builds nothing), hears that very firing,
// and is deleted with its units when its flow ends; its global pointer is null whenever it does
// not exist. Feature state that must outlive a module lives in a context created at load.
#pragma once

#include "shell/flow/flow.h"
#include "shell/flow/gu.h"

#include <QObject>
#include <functional>

namespace com { namespace vorlen { namespace pinwell {

class FeatureModule : public QObject {
public:
    FeatureModule() = default;
    // The root of the module's flow; the teardown deletes it before the module.
    ::com::vorlen::utils::GU *root = nullptr;
};

// The constructing function of module M, held in `slot`: nothing while the module exists;
// otherwise the module is made and published before its units exist (so a firing from inside its
// own first run finds it alive), `buildFlow` makes its unit tree, and the flow runs up to its
// first wait. When the flow ends the teardown deletes the units and the module and clears `slot`.
template <class M>
void constructModule(M *&slot, const std::function<::com::vorlen::utils::GU *(M *)> &buildFlow)
{
    using namespace ::com::vorlen::utils;
    if (slot)
        return;
    M *module = new M;
    slot = module;
    GU *root = buildFlow(module);
    module->root = root;
    root->setContext(module);
    root->setActive(true);
    M **where = &slot;
    root->setOnFinished([where, module] {
        deleteFlow(module->root);
        delete module;
        if (*where == module)
            *where = nullptr;
    });
    runFlow(root);
}

// The registration of module M on its trigger event E: a permanent handler that ignores the
// event's arguments and calls the constructing function. Needs no application object.
template <class E, class M>
void registerModule(M *&slot, std::function<::com::vorlen::utils::GU *(M *)> buildFlow)
{
    M **where = &slot;
    E::add([where, buildFlow](auto &&...) { constructModule<M>(*where, buildFlow); });
}

// The loop condition of resident modules: their flows never end.
inline bool always() { return true; }

}}} // namespace com::vorlen::pinwell
