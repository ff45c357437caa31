/*
 * Builds the tree of formula operations and keeps it in step with a JSON file and with recorded
 * changes. A FopConfig owns a list of FormulaOp elements and holds a reference to the selected
 * one; both sit in boxes whose content init() installs. FopConfigUtil keeps one util and one root:
 * currentFopConfig() hands out the root with its util attached, and load() and createFopConfig()
 * replace it through rootSlot(). New operations come from createFormulaOp(), which appends before
 * it records, and applyOperation() replays such changes on the list.
 */
#include "docmodel/config/fopconfig.h"

#include "shell/modules/singletons.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace com { namespace vorlen { namespace pinwell { namespace config {

using namespace ::com::vorlen::doc;

// --- elements ----------------------------------------------------------------------------

FormulaOp::FormulaOp()
{
    m_name = new NewDeString("name", this, true);
    m_prot = new NewDeString("prot", this, true);
    m_desc = new NewDeString("desc", this, true);
    m_code = new NewDeString("code", this, true);
    // The four properties must exist by now, because init() dereferences them. Called from a
    // constructor, the virtual call runs FormulaOp's own init(), not an override in a derived
    // class.
    init();
}

void FormulaOp::init()
{
    setAlive(true);
    for (NewDeString *p : {m_name, m_prot, m_desc, m_code}) {
        // Uses set() rather than modify(), the call behind the modify... methods, to give the
        // starting value.
        p->set(QString());
        installProperty(p);
    }
}

FopConfig::FopConfig()
{
    m_selectedFormulaOperateBox = new NewDeBox(this, "selectedFormulaOperate", KindReference, "FormulaOp", false);
    m_opListBox = new NewDeBox(this, "opList", KindOwnerList, "FormulaOp", true);
    init();
}

void FopConfig::init()
{
    setAlive(true);
    // The template arguments must match the casts in selectedFormulaOperate() and opList(), which
    // are static and would not notice a different content type.
    installBox<NewDeReference<FormulaOp *>>(m_selectedFormulaOperateBox);
    installBox<NewDeOwnerList<FormulaOp *>>(m_opListBox);
}

FormulaOp *FopConfig::selectedFormulaOperate() const
{
    return static_cast<NewDeReference<FormulaOp *> *>(m_selectedFormulaOperateBox->content)->get();
}

void FopConfig::setSelectedFormulaOperate(FormulaOp *op)
{
    static_cast<NewDeReference<FormulaOp *> *>(m_selectedFormulaOperateBox->content)->modify(op);
}

void FopConfig::modifySelectedFormulaOperate(FormulaOp *op) { setSelectedFormulaOperate(op); }

NewDeOwnerList<FormulaOp *> *FopConfig::opList() const
{
    return static_cast<NewDeOwnerList<FormulaOp *> *>(m_opListBox->content);
}

void FopConfig::moveInOpList(FormulaOp *op, int index) { opList()->move(op, index); }
void FopConfig::modifyMoveInOpList(FormulaOp *op, int index) { opList()->modifyMove(op, index); }
void FopConfig::removeFromOpList(FormulaOp *op) { opList()->remove(op); }
void FopConfig::removeAllFromOpList() { opList()->removeAll(); }
void FopConfig::appendToOpList(FormulaOp *op) { opList()->append(op); }
void FopConfig::insertIntoOpList(FormulaOp *op, int index) { opList()->insert(op, index); }

bool FopConfig::isWellFormed() const
{
    // Both boxes are checked with dynamic_cast before opList() is called below, since that
    // accessor casts without checking.
    if (!dynamic_cast<NewDeReference<FormulaOp *> *>(m_selectedFormulaOperateBox->content)
        || !dynamic_cast<NewDeOwnerList<FormulaOp *> *>(m_opListBox->content))
        return false;
    for (NewDeOwner *e : *opList()->items) {
        // A null item fails as well, because dynamic_cast of a null pointer gives null. An empty
        // list passes.
        if (!dynamic_cast<FormulaOp *>(e))
            return false;
    }
    return true;
}

// --- util --------------------------------------------------------------------------------

FopConfigUtil::FopConfigUtil() = default;
FopConfigUtil::~FopConfigUtil() = default;

namespace {
// Created at load; the root is attached to the util by the first currentFopConfig().
FopConfigUtil *utilSingleton = nullptr;
FopConfig *rootSingleton = nullptr;
// The operands run left to right, so the util exists before the root. Code that runs earlier,
// during another file's static initialization, gets the same objects through instance() and
// rootSlot().
[[maybe_unused]] const bool createdAtLoad = (loadTimeInstance(utilSingleton), loadTimeInstance(rootSingleton), true);
} // namespace

FopConfigUtil *FopConfigUtil::instance() { return loadTimeInstance(utilSingleton); }

FopConfig *&FopConfigUtil::rootSlot()
{
    loadTimeInstance(rootSingleton);
    return rootSingleton;
}

FopConfig *FopConfigUtil::currentFopConfig()
{
    FopConfig *root = rootSlot();
    // A root newly placed in the slot gets its util here, on the first access after the swap.
    if (!root->util())
        root->setUtil(instance());
    return root;
}

namespace {
QString &filePathOverride()
{
    static QString path;
    return path;
}
} // namespace

void FopConfigUtil::setFilePath(const QString &path) { filePathOverride() = path; }

QString FopConfigUtil::filePath()
{
    // The override is returned directly and not copied into the cached path below, so clearing it
    // brings the program-folder path back.
    if (!filePathOverride().isEmpty())
        return filePathOverride();
    // Computed on first use: before the application object exists its folder is unknown.
    static QString path;
    // While the path is still empty each call tries again; once filled, it is not computed a
    // second time.
    if (path.isEmpty() && QCoreApplication::instance())
        path = QCoreApplication::applicationDirPath() + QStringLiteral("/fop.json");
    return path;
}

// No property declared in this tree is an enumeration: FormulaOp holds four strings, and FopConfig
// a reference and a list. Both enum hooks therefore have nothing to translate.
QString FopConfigUtil::enumToString(const QString &, NewDeProp *) { return QString(); }

void FopConfigUtil::stringToEnum(NewDeProp *, const QString &, const QString &) {}

int FopConfigUtil::propertyKind(const QString &className, const QString &memberName)
{
    if (className == QLatin1String("FopConfig")) {
        if (memberName == QLatin1String("selectedFormulaOperate"))
            return KindReference;
        if (memberName == QLatin1String("op"))
            return KindOwnerList;
    }
    return KindProperty;
}

NewDocumentElement *FopConfigUtil::createByTypeName(const QString &typeName)
{
    if (typeName == QLatin1String("FormulaOp"))
        return new FormulaOp();
    // Any name other than "FormulaOp" gives a root element, so the result is not null for an
    // unknown type.
    return new FopConfig();
}

bool FopConfigUtil::load(const QString &path)
{
    FopConfig *read = loadRootFile(path, &currentFopConfig);
    if (!read)
        return false;
    // Reached after a successful read only. Pointers to the former root or its operations no
    // longer belong to the current tree.
    rootSlot() = read;
    return true;
}

bool FopConfigUtil::save(const QString &path) { return saveRootFile(path, fopConfigToJson(currentFopConfig())); }

void FopConfigUtil::applyOperation(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
                                   const QJsonValue &jsonA, int indexA, const QJsonValue &jsonB, int indexB)
{
    if (type == OpSetReference) {
        replaySetReference(key, parentOid, jsonB);
        return;
    }
    // Changes to the root itself are not replayed; only FormulaOp records get past this test.
    if (replayedClassName(type, jsonA, jsonB) != QLatin1String("FormulaOp"))
        return;
    if (type == OpUpdate) {
        // No property is held back here, so an update restores whatever the recorded JSON
        // contains.
        replayProperties(as<FormulaOp>(context, oid), jsonB);
        return;
    }
    replayListItem(
        type, key, parentOid, oid, jsonB, indexB,
        [this](const QJsonValue &json) -> NewDeOwner * { return jsonToFormulaOp(json); },
        [](NewDocumentElement *holder) -> NewDeOwnerListBase * {
            auto *root = dynamic_cast<FopConfig *>(holder);
            // Null tells the caller that the holder found for the parent id is not a FopConfig and
            // so has no operation list.
            return root ? root->opList() : nullptr;
        });
}

FormulaOp *FopConfigUtil::createFormulaOp(FopConfig *parent)
{
    auto *e = new FormulaOp();
    e->setUtil(this);
    FopConfig *p = parent ? parent : currentFopConfig();
    p->appendToOpList(e);
    // Must follow the append, or indexOf() would not find the element. If the list held 2
    // operations, the new one is recorded at index 2.
    recordCreation(p, e, [this, e] { return formulaOpToJson(e); }, p->opList()->indexOf(e));
    return e;
}

FopConfig *FopConfigUtil::createFopConfig()
{
    // Going through currentFopConfig() guarantees that the outgoing root has a util when it is
    // removed. The new root gets its own on the next currentFopConfig() call.
    currentFopConfig()->modifyRemoveOnce();
    rootSlot() = new FopConfig();
    return rootSlot();
}

PW_DE_JSON_WRAPPERS(FopConfigUtil, FopConfig, fopConfig)
PW_DE_JSON_WRAPPERS(FopConfigUtil, FormulaOp, formulaOp)

void FopConfigUtil::setListener(ChangeListener l) { listener = std::move(l); }

}}}} // namespace com::vorlen::pinwell::config
