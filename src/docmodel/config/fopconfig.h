// The user's scripts (formula operations) and "fop.json", which keeps them next to the program.
#pragma once

#include <QJsonValue>

#include "docmodel/config/configelements.h"

namespace com { namespace vorlen { namespace pinwell { namespace config {

using ::com::vorlen::doc::NewDeReference;

// Common base of the tree's elements. typeCode() separates them without string comparison: 0 here,
// 1 for FormulaOp and 2 for FopConfig, so a new subclass needs a number of its own.
class FopConfigDocumentElement : public NewDeOwner {
public:
    FopConfigDocumentElement() = default;
    QString typeName() const override { return QStringLiteral("FopConfigDocumentElement"); }
    virtual int typeCode() const { return 0; }
};

// One script, held as four string properties. Each has a plain setter that calls set() and a
// modify... twin that calls modify() on the same property, so callers choose the kind of change by
// the method they use.
class FormulaOp : public FopConfigDocumentElement {
public:
    FormulaOp();
    // This exact text is compared in createByTypeName() and applyOperation() and given to both
    // boxes of FopConfig; changing it here alone would break the match.
    QString typeName() const override { return QStringLiteral("FormulaOp"); }
    int typeCode() const override { return 1; }
    // Resets the values and installs the properties but does not create them; the constructor must
    // have done that first.
    virtual void init();

    // The script's name (hides the element's own name, the key it is held under).
    virtual QString name() const { return m_name->get(); }
    virtual void setName(const QString &value) { m_name->set(value); }
    virtual void modifyName(const QString &value) { m_name->modify(value); }
    virtual QString prot() const { return m_prot->get(); }
    virtual void setProt(const QString &value) { m_prot->set(value); }
    virtual void modifyProt(const QString &value) { m_prot->modify(value); }
    virtual QString desc() const { return m_desc->get(); }
    virtual void setDesc(const QString &value) { m_desc->set(value); }
    virtual void modifyDesc(const QString &value) { m_desc->modify(value); }
    virtual QString code() const { return m_code->get(); }
    virtual void setCode(const QString &value) { m_code->set(value); }
    virtual void modifyCode(const QString &value) { m_code->modify(value); }

protected:
    // Assigned once in the constructor and dereferenced without a null check by every accessor
    // above.
    NewDeString *m_name;
    NewDeString *m_prot;
    NewDeString *m_desc;
    NewDeString *m_code;
};

// The root element: it owns the operations through opList() and refers to one of them as selected.
// Selecting an operation does not put it into the list; that takes appendToOpList() or
// insertIntoOpList().
class FopConfig : public FopConfigDocumentElement {
public:
    FopConfig();
    QString typeName() const override { return QStringLiteral("FopConfig"); }
    int typeCode() const override { return 2; }
    virtual void init();

    // The selected operation is not saved: both setters simply assign.
    virtual FormulaOp *selectedFormulaOperate() const;
    virtual void setSelectedFormulaOperate(FormulaOp *op);
    virtual void modifySelectedFormulaOperate(FormulaOp *op);

    // Returns the live list inside the box, not a copy, so changes made through it act on this
    // element. The methods below forward to it.
    virtual NewDeOwnerList<FormulaOp *> *opList() const;
    virtual void moveInOpList(FormulaOp *op, int index);
    // Unlike moveInOpList(), goes through the list's modifyMove(); the remove, append and insert
    // methods here have no such twin.
    virtual void modifyMoveInOpList(FormulaOp *op, int index);
    virtual void removeFromOpList(FormulaOp *op);
    virtual void removeAllFromOpList();
    virtual void appendToOpList(FormulaOp *op);
    virtual void insertIntoOpList(FormulaOp *op, int index);

    // Verifies the content types that the accessors take for granted with static casts, and that
    // each list item is a FormulaOp.
    bool isWellFormed() const;

protected:
    // The boxes are made in the constructor and stay the same objects; init() fills their content,
    // which the accessors read.
    NewDeBox *m_selectedFormulaOperateBox;
    NewDeBox *m_opListBox;
};

// Factory, file access and replay for the FopConfig tree. The static methods serve the one shared
// util and root, while the virtual ones work on the util they are called on.
class FopConfigUtil : public NewDeUtil {
public:
    FopConfigUtil();
    ~FopConfigUtil() override;

    static FopConfigUtil *instance();
    // The current root, attached to instance() on first use.
    static FopConfig *currentFopConfig();
    // "fop.json" in the program's folder, whatever the working directory. Fixed on the first
    // call made once the application object exists; empty before that. Tests point it
    // elsewhere with setFilePath (an empty path restores it).
    static QString filePath();
    static void setFilePath(const QString &path);

    QString enumToString(const QString &enumName, NewDeProp *property) override;
    void stringToEnum(NewDeProp *property, const QString &enumName, const QString &text) override;
    int propertyKind(const QString &className, const QString &memberName) override;
    NewDocumentElement *createByTypeName(const QString &typeName) override;
    // Returns false and keeps the current root when the file cannot be read into a tree.
    bool load(const QString &path) override;
    bool save(const QString &path) override;
    void applyOperation(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
                        const QJsonValue &jsonA, int indexA, const QJsonValue &jsonB, int indexB) override;

    // With a null parent the operation goes to the current root. It is appended at the end, with
    // its four strings still empty.
    virtual FormulaOp *createFormulaOp(FopConfig *parent = nullptr);
    // Removes the current root through modifyRemoveOnce() and puts an empty one in its place, so
    // the operations held until now leave the current tree.
    virtual FopConfig *createFopConfig();

    virtual QJsonValue fopConfigToJson(FopConfig *e);
    virtual FopConfig *jsonToFopConfig(const QJsonValue &value);
    virtual QJsonValue fopConfigToJsonFiltered(SerializeContext *context, FopConfig *e);
    virtual FopConfig *jsonToFopConfigFiltered(SerializeContext *context, const QJsonValue &value);
    virtual QJsonValue formulaOpToJson(FormulaOp *e);
    virtual FormulaOp *jsonToFormulaOp(const QJsonValue &value);
    virtual QJsonValue formulaOpToJsonFiltered(SerializeContext *context, FormulaOp *e);
    virtual FormulaOp *jsonToFormulaOpFiltered(SerializeContext *context, const QJsonValue &value);

    // There is one listener at a time; setting a new one drops the previous.
    virtual void setListener(ChangeListener listener);

private:
    // Gives write access to the root pointer for swapping it. Code that just reads the root should
    // use currentFopConfig(), which also attaches the util.
    static FopConfig *&rootSlot();
};

}}}} // namespace com::vorlen::pinwell::config
