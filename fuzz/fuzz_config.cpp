// Configuration files: "config.json" and "fop.json" trees read from outside JSON.
#include <QJsonDocument>

#include "fuzzinput.h"

#include "docmodel/config/configutil.h"
#include "docmodel/config/fopconfig.h"

using namespace com::vorlen::pinwell::config;
using com::vorlen::serialize::SerializeContext;

namespace {

// Each call has a context of its own, so the two configuration readers share no registered
// elements through it.
template <class Util, class Root>
void readWith(Util *u, const QJsonObject &top)
{
    SerializeContext fresh;
    auto accept = [](com::vorlen::doc::NewDocumentElement *e) {
        auto *root = dynamic_cast<Root *>(e);
        return root && root->isWellFormed();
    };
    // A null root ends the run quietly; an accepted one is written through the context it was read
    // with, then released.
    if (auto *root = u->readTree(top, &fresh, accept)) {
        u->elementToJson(root, &fresh);
        root->removeOnce();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument doc = fuzzinput::parseJson(data, size);
    if (!doc.isObject())
        return 0;
    // Both readers get the same object, so each also meets trees shaped for the other.
    readWith<ConfigUtil, Config>(ConfigUtil::instance(), doc.object());
    readWith<FopConfigUtil, FopConfig>(FopConfigUtil::instance(), doc.object());
    return 0;
}
