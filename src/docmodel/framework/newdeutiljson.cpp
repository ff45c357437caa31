// The JSON form of element trees: writers, readers and placeholder resolution.
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QScopedPointer>
#include <QVarLengthArray>
#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "docmodel/framework/jsonview.h"
#include "docmodel/framework/newdecontainers.h"
#include "docmodel/framework/newdeowner.h"
#include "docmodel/framework/newdeutil.h"
#include "docmodel/framework/readids.h"

namespace com { namespace vorlen { namespace doc {

using serialize::SerializeContext;

namespace {

// Member names shared by the writers and the readers. The value under pid is the id of the element
// that holds this one, as holderOf finds it, not of the container in between.
const QString kOid = QStringLiteral("oid");
const QString kPid = QStringLiteral("pid");
const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");
// Put before a class name in "type", this marks an object that stands for an element written
// elsewhere: "ref-X" names an X. The readers test for the prefix before they create anything by
// class name.
const QString kRefPrefix = QStringLiteral("ref-");

// Numbers from outside are clamped before they are narrowed. The readers take a QJsonValue or a
// JsonView: both answer alike for the same text.
template <class Value>
int toInt(const Value &v)
{
    if (!v.isDouble())
        return 0;
    double d = v.toDouble();
    if (!std::isfinite(d))
        return 0;
    // The clamp comes before the cast because converting a double outside the int range is
    // undefined. 3e9 becomes 2147483647, and 2.9 becomes 2 as the cast drops the fraction.
    d = std::clamp(d, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    return int(d);
}

template <class Value>
quint64 toULong(const Value &v)
{
    if (!v.isDouble())
        return 0;
    double d = v.toDouble();
    if (!std::isfinite(d))
        return 0;
    // Written as a signed 64-bit number: values above the signed range come back negative.
    if (d >= 9223372036854775807.0)
        return quint64(std::numeric_limits<qint64>::max());
    if (d <= -9223372036854775808.0)
        return quint64(std::numeric_limits<qint64>::min());
    // Goes through the signed type so that a negative number gives back the bits it was written
    // from: -1 becomes 18446744073709551615, the value the writers turn into -1.
    return quint64(qint64(d));
}

// One colour channel, held to 0..255: 300 gives 255, -5 gives 0, and anything that is not a number
// gives 0 through toInt.
template <class Value>
int component(const Value &v)
{
    return std::clamp(toInt(v), 0, 255);
}

// An id read from a file; 0 (no element) for anything that is not a usable id.
template <class Value>
int toId(const Value &v)
{
    if (!v.isDouble())
        return 0;
    double d = v.toDouble();
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // 0.5 is below 1 and gives 0; 7.9 passes and is cut to 7.
    if (!(d >= 1.0 && d <= double(SerializeContext::MaxReadableId)))
        return 0;
    return int(d);
}

// The element that holds e, with the container in between left out. An item of an owner list is
// owned by the list, so the list's own owner is returned; an element that sits directly in a box
// already has its holder as owner. One container level is skipped, and the result is null when
// nothing holds e.
NewDocumentElement *holderOf(NewDocumentElement *e)
{
    NewDocumentElement *h = e->owner();
    if (h && isContainerKind(h->kind()))
        h = h->owner();
    return h;
}

NewDocumentElement *registered(SerializeContext *c, int id) { return as<NewDocumentElement>(c, id); }

// The registered owner element under id, or null (ids of properties and containers that a
// shared context may hold do not count).
NewDeOwner *registeredOwner(SerializeContext *c, int id)
{
    NewDocumentElement *e = registered(c, id);
    return e && e->kind() == KindOwner ? static_cast<NewDeOwner *>(e) : nullptr;
}

// Whether t is holder or the holder of one of its holders (placing t there makes a cycle).
bool isAncestorOrSelf(NewDocumentElement *t, NewDocumentElement *holder)
{
    // Bounds the climb to a million steps, so that an owner chain that loops still ends. In that
    // case the answer is false, as if the top had been reached.
    int guard = 0;
    for (NewDocumentElement *p = holder; p && guard < 1000000; p = p->owner(), ++guard) {
        if (p == t)
            return true;
    }
    return false;
}

// An owned element's box names its class exactly.
bool fitsBox(NewDeBox *box, NewDocumentElement *e)
{
    return box->elementTypeName.isEmpty() || e->typeName() == box->elementTypeName;
}

// Puts the registered elements in place of a list's placeholders. An owner list takes only an
// element without an owner that does not hold the list; a missing item of an owner list or a
// dependent-reference list is a read error, while a reference list drops its missing targets
// quietly (a reference to an element that was not read) and takes their placeholders out of
// the context.
void resolveListPlaceholders(NewDeListBase *list, NewDeOwner *owner, SerializeContext *context)
{
    const bool owning = list->kind() == KindOwnerList;
    const bool quiet = list->kind() == KindReferenceList;
    int i = 0;
    // The size is read again on each turn because removals shorten the list. The index moves on
    // only past an entry that stays; after a removal the next entry has slid into the same place.
    while (i < list->items->size()) {
        NewDeOwner *item = list->items->at(i);
        if (item->kind() != KindPlaceholder) {
            ++i;
            continue;
        }
        NewDeOwner *t = registeredOwner(context, item->oid());
        // An owning list asks two things more than a reference list: the element must be free, and
        // it must not hold this list directly or further up, which would close a cycle of owners.
        bool usable = t && list->accepts(t) && (!owning || (!t->owner() && !isAncestorOrSelf(t, owner)));
        if (usable) {
            (*list->items)[i] = t;
            // Taking ownership here also settles duplicates: if a later placeholder of the same
            // list names the same id, that element now has an owner, so the entry fails the test
            // above and becomes a read error.
            if (owning)
                t->setOwner(list);
            t->addReferrer(list);
            ++i;
        } else if (quiet) {
            // A reference list may hold the same placeholder more than once. All its entries go
            // together, since the placeholder is deleted below and a remaining entry would point
            // at freed memory. The context forgets it before the delete for the same reason.
            list->items->removeAll(item);
            context->removeObj(item);
        } else {
            context->addReadError(QStringLiteral("list item %1 not found").arg(item->oid()));
            list->items->removeAt(i);
        }
        delete item;
    }
}

// The tree reader keeps the id of an element it read in full in place of a reference, to be
// checked for a holder once the read is resolved. The filtered reader hands such elements to
// its caller, which merges them (a paste).
void noteInlineTarget(NewDocumentElement *e, SerializeContext *context, bool second)
{
    if (!second && e)
        context->inlineTargetIds.append(e->oid());
}

// A dependent reference that finds no target: its holder is noted to go once the read is
// resolved. A reference outside an element read from the tree makes the read fail instead.
void noteMissingTarget(NewDocumentElement *holder, SerializeContext *context)
{
    // Only an owner element with an id can be found again by dropIncomplete, which looks the noted
    // ids up in the context. A list or reference without such a holder has nothing that could be
    // dropped in its place.
    if (holder && holder->kind() == KindOwner && holder->oid() != 0)
        context->incompleteIds.append(holder->oid());
    else
        context->addReadError(QStringLiteral("dependent reference without target"));
}

} // namespace

// The short form of an element: its id and its prefixed class name, such as oid 12 with type
// "ref-X". Asking for the id gives the target one if it has none yet, so a reference may be
// written before the element it names. A null target leaves the bare prefix as type.
QJsonObject referenceObject(NewDocumentElement *target, SerializeContext *context)
{
    QJsonObject json;
    json.insert(kOid, context->idOf(target));
    json.insert(kType, kRefPrefix + (target ? target->typeName() : QString()));
    return json;
}

// --- properties --------------------------------------------------------------------------

namespace {

// A property's JSON is a small object whose keys are fixed by its type. It is made from a
// prototype of the type holding every key, with the values set in place: inserting the keys one
// by one costs three times as much, and a document writes some thirty properties an element.
const QJsonObject &propertyPrototype(const QString &type)
{
    // One prototype per type name, made at first use and kept for the run. Callers copy the object
    // before they set values; the copy shares its data until the first change, so the prototype
    // keeps its placeholder values.
    static QHash<QString, QJsonObject> prototypes;
    auto it = prototypes.constFind(type);
    if (it != prototypes.constEnd())
        return it.value();
    QJsonObject prototype{{kOid, 0}, {kType, type}};
    if (type == QLatin1String("Rect")) {
        for (const char *key : {"left", "top", "width", "height"})
            prototype.insert(QLatin1String(key), 0);
    } else if (type == QLatin1String("Color")) {
        for (const char *key : {"red", "green", "blue", "alpha"})
            prototype.insert(QLatin1String(key), 0);
    } else {
        // A default QJsonValue is null, which is a real member. An undefined value would not do
        // here: inserting one removes the key, and setMember could not find it later.
        prototype.insert(kValue, QJsonValue());
    }
    return prototypes.insert(type, prototype).value();
}

// Replaces the value of a key that must already be in the object. For a missing key find returns
// the end position, which may not be dereferenced; hence propertyToJson asks contains(kValue)
// before it sets that key.
void setMember(QJsonObject &json, const QString &key, const QJsonValue &value) { *json.find(key) = value; }

using Members = QVarLengthArray<QPair<QString, QJsonValue>, 48>;

// The members of an element object, from a prototype of its class that holds every key when the
// members are those the class wrote the first time (else inserted one by one): each value then
// replaces one at a known place instead of inserting a key.
QJsonObject elementObject(const QString &type, const Members &members)
{
    // keys holds the member names in the order the class writes them, and places[i] is where
    // keys[i] stands in the prototype, which Qt keeps sorted. Written as oid, pid, type, name, the
    // sorted order is name, oid, pid, type, so places is 1, 2, 3, 0.
    struct Shape {
        QVector<QString> keys;
        QVector<int> places;
        QJsonObject prototype;
    };
    static QHash<QString, Shape> shapes;
    const auto inserted = [&members] {
        QJsonObject json;
        for (const auto &m : members)
            json.insert(m.first, m.second);
        return json;
    };
    // An empty type asks for plain insertion. A partial set of members must not become the shape
    // of its class, or the complete elements that follow would no longer match it.
    if (type.isEmpty())
        return inserted();
    auto it = shapes.find(type);
    // The first element of a class fixes the shape for the rest of the run. A later element with
    // other members is written by plain insertion and does not replace the shape, unlike the order
    // that sortedMembers keeps.
    if (it == shapes.end()) {
        Shape shape;
        for (const auto &m : members) {
            shape.keys.append(m.first);
            shape.prototype.insert(m.first, QJsonValue());
        }
        // The places are taken once all keys are in, because each insertion can shift the keys
        // that sort after it.
        for (const QString &key : qAsConst(shape.keys))
            shape.places.append(int(std::distance(shape.prototype.begin(), shape.prototype.find(key))));
        it = shapes.insert(type, shape);
    }
    const Shape &shape = it.value();
    // The two size tests also catch a name given twice. The prototype then has fewer entries than
    // the member list, and such an element is inserted key by key, the later value winning.
    bool same = shape.keys.size() == members.size() && shape.prototype.size() == members.size();
    // An undefined value is no member: the object would lose a key and its places shift.
    for (int i = 0; same && i < members.size(); ++i)
        same = members[i].first == shape.keys[i] && !members[i].second.isUndefined();
    if (!same)
        return inserted();
    // The copy shares the prototype's data until begin() detaches it. One iterator serves for all
    // members because the loop replaces values and adds no key, so the places hold.
    QJsonObject json = shape.prototype;
    const QJsonObject::iterator first = json.begin();
    for (int i = 0; i < members.size(); ++i)
        (first + shape.places[i]).value() = members[i].second;
    return json;
}

} // namespace

// The type name chooses how the value is read, and the cast confirms that the object is of the
// matching class. An int property with id 7 and value 5 gives oid 7, type "int", value 5. Asking
// for the id gives the property one if it has none. valueJson, captureValue and writePropertyText
// follow the same rules and must change together with this method.
QJsonObject NewDeUtil::propertyToJson(NewDeProp *p, SerializeContext *context)
{
    if (!p)
        return QJsonObject();
    const QString type = p->typeName();
    QJsonObject json = propertyPrototype(type);
    setMember(json, kOid, context->idOf(p));
    QJsonValue value(QJsonValue::Undefined);
    if (type == QLatin1String("boolean")) {
        if (auto *v = dynamic_cast<NewDeBoolean *>(p))
            value = v->get();
    } else if (type == QLatin1String("int")) {
        if (auto *v = dynamic_cast<NewDeInt *>(p))
            value = v->get();
    } else if (type == QLatin1String("ulong")) {
        // JSON numbers are signed here, so a value above the signed range is written as a negative
        // one: 18446744073709551615 becomes -1. toULong turns it back.
        if (auto *v = dynamic_cast<NewDeULong *>(p))
            value = qint64(v->get());
    } else if (type == QLatin1String("double")) {
        if (auto *v = dynamic_cast<NewDeDouble *>(p))
            value = v->get();
    } else if (type == QLatin1String("String")) {
        if (auto *v = dynamic_cast<NewDeString *>(p))
            value = v->get();
    } else if (type == QLatin1String("Rect")) {
        auto *v = dynamic_cast<NewDeRect *>(p);
        // A property without a rectangle is written as four zeros. Reading that creates a
        // rectangle of zeros, so the difference between none and an all-zero one does not survive
        // a round trip.
        graphic::Rect *r = v ? v->get() : nullptr;
        setMember(json, QStringLiteral("left"), r ? r->left : 0);
        setMember(json, QStringLiteral("top"), r ? r->top : 0);
        setMember(json, QStringLiteral("width"), r ? r->width : 0);
        setMember(json, QStringLiteral("height"), r ? r->height : 0);
    } else if (type == QLatin1String("Color")) {
        auto *v = dynamic_cast<NewDeColor *>(p);
        // Without a colour the channels of a default QColor are written. The reader makes a colour
        // from them, so an unset colour comes back as a set one.
        QColor color = v && v->get() ? *v->get() : QColor();
        setMember(json, QStringLiteral("red"), color.red());
        setMember(json, QStringLiteral("green"), color.green());
        setMember(json, QStringLiteral("blue"), color.blue());
        setMember(json, QStringLiteral("alpha"), color.alpha());
    } else {
        value = enumToString(type, p);
    }
    // The prototypes of Rect and Color have no "value" member; their parts are set already and the
    // object is complete.
    if (!json.contains(kValue))
        return json;
    // A property whose class does not match its type name has no value.
    if (value.isUndefined())
        json.remove(kValue);
    else
        setMember(json, kValue, value);
    return json;
}

void NewDeUtil::jsonToProperty(NewDeProp *p, const QJsonValue &value, SerializeContext *)
{
    readProperty(p, value);
}

// One reader for three sources: QJsonValue, JsonView and RecordedJson. Each answers isObject,
// toObject, value and the typed getters in the same way, so a property gets the same value
// whichever form it is read from. The type name picks the branch and the cast guards against a
// class that does not match it.
template <class Value>
void NewDeUtil::readProperty(NewDeProp *p, const Value &value)
{
    // A missing member is not an object, so the property keeps the value it was created with. An
    // object with a missing or wrongly typed value is different: it sets the type's fallback, such
    // as 0, false or an empty string.
    if (!p || !value.isObject())
        return;
    const auto o = value.toObject();
    const Value v = o.value(kValue);
    const QString type = p->typeName();
    if (type == QLatin1String("boolean")) {
        if (auto *prop = dynamic_cast<NewDeBoolean *>(p))
            prop->set(v.isBool() ? v.toBool() : false);
    } else if (type == QLatin1String("int")) {
        if (auto *prop = dynamic_cast<NewDeInt *>(p))
            prop->set(toInt(v));
    } else if (type == QLatin1String("ulong")) {
        if (auto *prop = dynamic_cast<NewDeULong *>(p))
            prop->set(toULong(v));
    } else if (type == QLatin1String("double")) {
        if (auto *prop = dynamic_cast<NewDeDouble *>(p))
            prop->set(v.isDouble() ? v.toDouble() : 0.0);
    } else if (type == QLatin1String("String")) {
        if (auto *prop = dynamic_cast<NewDeString *>(p))
            prop->set(v.isString() ? v.toString() : QString());
    } else if (type == QLatin1String("Rect")) {
        if (auto *prop = dynamic_cast<NewDeRect *>(p))
            prop->set(new graphic::Rect(toInt(o.value(QStringLiteral("left"))), toInt(o.value(QStringLiteral("top"))),
                                        toInt(o.value(QStringLiteral("width"))),
                                        toInt(o.value(QStringLiteral("height")))));
    } else if (type == QLatin1String("Color")) {
        if (auto *prop = dynamic_cast<NewDeColor *>(p))
            prop->set(new QColor(component(o.value(QStringLiteral("red"))), component(o.value(QStringLiteral("green"))),
                                 component(o.value(QStringLiteral("blue"))),
                                 component(o.value(QStringLiteral("alpha")))));
    } else {
        // Every other type name is taken as an enumeration written by name. A value that is not a
        // string arrives as an empty string.
        stringToEnum(p, type, v.toString());
    }
}

// --- writers -----------------------------------------------------------------------------

QJsonValue NewDeUtil::elementToJson(NewDocumentElement *e, SerializeContext *context)
{
    return writeDeep(e, context, false);
}

QJsonValue NewDeUtil::elementToJsonShallow(NewDocumentElement *e, SerializeContext *context)
{
    if (!e || e->kind() != KindOwner)
        return QJsonValue();
    return writeDeep(e, context, true);
}

// Builds the JSON tree from the top down. Boxes go back through elementToJson, so shallow counts
// for the top element alone: an element it owns directly in a box is still written in full. The
// walk also fixes the order in which new ids are handed out, which assignIdsInWriteOrder and
// captureState repeat; a change of order here has to be made there too.
QJsonValue NewDeUtil::writeDeep(NewDocumentElement *e, SerializeContext *context, bool shallow)
{
    if (!e)
        return QJsonValue();
    switch (e->kind()) {
    case KindOwner: {
        auto *owner = static_cast<NewDeOwner *>(e);
        Members members;
        const QString type = e->typeName();
        // The element's id is asked for before its holder's, and both before those of the
        // properties and boxes. For elements without ids this order decides which numbers they
        // get.
        members.append({kOid, context->idOf(e)});
        members.append({kPid, context->idOf(holderOf(e))});
        members.append({kType, type});
        for (NewDeProp *p : owner->propertyList) {
            if (p->isPersistent())
                members.append({p->name(), propertyToJson(p, context)});
        }
        for (NewDeBox *b : qAsConst(owner->boxList)) {
            if (!b->persistent)
                continue;
            // The shallow form leaves out owner lists, references and reference lists. Owned
            // elements and both kinds of dependent reference stay in.
            if (shallow && b->content) {
                int k = b->content->kind();
                if (k == KindOwnerList || k == KindReference || k == KindReferenceList)
                    continue;
            }
            members.append({b->key, elementToJson(b->content, context)});
        }
        // A shallow object lacks members of its class: its keys are inserted one by one.
        return elementObject(shallow ? QString() : type, members);
    }
    case KindOwnerList: {
        QJsonArray array;
        for (NewDeOwner *item : qAsConst(*static_cast<NewDeListBase *>(e)->items))
            array.append(elementToJson(item, context));
        return array;
    }
    case KindDependRef:
    case KindReference: {
        // A dependent reference without a target is written like an empty reference.
        NewDeOwner *target = static_cast<NewDeSingleRefBase *>(e)->target();
        return target ? QJsonValue(referenceObject(target, context)) : QJsonValue();
    }
    case KindDependRefList:
    case KindReferenceList: {
        QJsonArray array;
        for (NewDeOwner *item : qAsConst(*static_cast<NewDeListBase *>(e)->items))
            array.append(referenceObject(item, context));
        return array;
    }
    default:
        return QJsonValue();
    }
}

// --- recorded states ------------------------------------------------------------------------
// The deep JSON of an element kept as values (recordedstate.h). Taking a state walks the element
// as writeDeep does and hands out ids in the same order; writing it builds the object writeDeep
// builds, through the same prototypes.

namespace {

// Sorts a type name into a kind once, when a shape is made, so that taking a state needs no text
// comparison for each property. The names must be the ones propertyToJson tests; everything else
// counts as Named and is kept as an enumeration's text.
RecordedShape::ValueKind valueKindOf(const QString &type)
{
    if (type == QLatin1String("boolean"))
        return RecordedShape::Flag;
    if (type == QLatin1String("int"))
        return RecordedShape::Whole;
    if (type == QLatin1String("ulong"))
        return RecordedShape::Long;
    if (type == QLatin1String("double"))
        return RecordedShape::Real;
    if (type == QLatin1String("String"))
        return RecordedShape::Text;
    if (type == QLatin1String("Rect"))
        return RecordedShape::Rect;
    if (type == QLatin1String("Color"))
        return RecordedShape::Color;
    return RecordedShape::Named;
}

// Equal texts; the same shared text (a name every element of a class takes from one literal) is
// known equal without reading it.
bool sameText(const QString &a, const QString &b) { return a.constData() == b.constData() ? a.size() == b.size() : a == b; }

// The shape of an element's saved members: the one its class had last time when the members are
// the same, else one found or made among the shapes kept (a few per class, for the whole run).
const RecordedShape *shapeOf(NewDeOwner *owner, const QString &type)
{
    // This vector owns the shapes and nothing removes them, while the hash holds plain pointers
    // into it. A recorded state can therefore keep its shape pointer for the rest of the run,
    // however long the state lives.
    static std::vector<std::unique_ptr<RecordedShape>> made;
    static QHash<QString, QVector<const RecordedShape *>> shapes;
    QVector<const RecordedShape *> &known = shapes[type];
    // A shape fits when the persistent properties agree in name, type and order and the persistent
    // boxes in key and order. The counts are compared after each loop, because an element with
    // fewer members would otherwise pass as a match for a longer shape.
    const auto matches = [owner](const RecordedShape *shape) {
        int i = 0;
        for (NewDeProp *p : owner->propertyList) {
            if (!p->isPersistent())
                continue;
            if (i >= shape->propertyKeys.size() || !sameText(p->name(), shape->propertyKeys.at(i))
                || !sameText(p->typeName(), shape->propertyTypes.at(i)))
                return false;
            ++i;
        }
        if (i != shape->propertyKeys.size())
            return false;
        int j = 0;
        for (NewDeBox *b : qAsConst(owner->boxList)) {
            if (!b->persistent)
                continue;
            if (j >= shape->boxKeys.size() || !sameText(b->key, shape->boxKeys.at(j)))
                return false;
            ++j;
        }
        return j == shape->boxKeys.size();
    };
    // Searches from the end, where the last hit was put. Elements of one class tend to have the
    // same members, so the first comparison is usually enough.
    for (int i = known.size() - 1; i >= 0; --i) {
        if (matches(known.at(i))) {
            // the latest first next time
            if (i != known.size() - 1)
                std::swap(known[i], known.last());
            return known.last();
        }
    }
    made.push_back(std::make_unique<RecordedShape>());
    RecordedShape *shape = made.back().get();
    shape->type = type;
    for (NewDeProp *p : owner->propertyList) {
        if (!p->isPersistent())
            continue;
        shape->propertyKeys.append(p->name());
        shape->propertyTypes.append(p->typeName());
        shape->propertyKinds.append(valueKindOf(shape->propertyTypes.last()));
    }
    for (NewDeBox *b : qAsConst(owner->boxList)) {
        if (b->persistent)
            shape->boxKeys.append(b->key);
    }
    // Tells whether all member names differ, the three fixed ones included. With two properties
    // and one box, six names are expected; a property called "type" leaves five after the
    // duplicates are removed, and distinctKeys is false.
    QStringList keys{kOid, kPid, kType};
    keys += shape->propertyKeys.toList();
    keys += shape->boxKeys.toList();
    keys.removeDuplicates();
    shape->distinctKeys = keys.size() == 3 + shape->propertyKeys.size() + shape->boxKeys.size();
    known.append(shape);
    return shape;
}

// Keeps the id and class name instead of a pointer, so the recorded state can be written after the
// target is gone. The target gets its id now, as it would when a reference to it is written.
RecordedRef recordedRef(NewDocumentElement *target, SerializeContext *context)
{
    // as referenceObject writes it
    RecordedRef ref;
    ref.id = context->idOf(target);
    ref.type = target ? target->typeName() : QString();
    return ref;
}

QJsonObject refJson(const RecordedRef &ref)
{
    QJsonObject json;
    json.insert(kOid, ref.id);
    json.insert(kType, kRefPrefix + ref.type);
    return json;
}

// Here i is a place among the persistent properties; it finds both the value in the state and its
// type name in the shape. A value of kind None leaves the result undefined, and the "value" member
// is then removed as for a property of the wrong class.
QJsonValue valueJson(const RecordedState &s, int i)
{
    const RecordedValue &v = s.values.at(i);
    // as propertyToJson writes it
    QJsonObject json = propertyPrototype(s.shape->propertyTypes.at(i));
    setMember(json, kOid, v.id);
    QJsonValue value(QJsonValue::Undefined);
    switch (v.kind) {
    case RecordedValue::Bool:
        value = v.flag;
        break;
    case RecordedValue::Int:
        value = v.whole;
        break;
    case RecordedValue::Long:
        value = v.wide;
        break;
    case RecordedValue::Double:
        value = v.real;
        break;
    case RecordedValue::Text:
        value = s.text(v);
        break;
    case RecordedValue::Rect:
        setMember(json, QStringLiteral("left"), v.four[0]);
        setMember(json, QStringLiteral("top"), v.four[1]);
        setMember(json, QStringLiteral("width"), v.four[2]);
        setMember(json, QStringLiteral("height"), v.four[3]);
        break;
    case RecordedValue::Color:
        setMember(json, QStringLiteral("red"), v.four[0]);
        setMember(json, QStringLiteral("green"), v.four[1]);
        setMember(json, QStringLiteral("blue"), v.four[2]);
        setMember(json, QStringLiteral("alpha"), v.four[3]);
        break;
    case RecordedValue::None:
        break;
    }
    if (!json.contains(kValue))
        return json;
    if (value.isUndefined())
        json.remove(kValue);
    else
        setMember(json, kValue, value);
    return json;
}

QJsonValue boxJson(const RecordedBox &b)
{
    switch (b.kind) {
    case RecordedBox::Reference:
        return refJson(b.target);
    case RecordedBox::References: {
        QJsonArray array;
        for (const RecordedRef &r : b.refs)
            array.append(refJson(r));
        return array;
    }
    case RecordedBox::Owned:
        // An owned box may have no state at all or a null one, since captureState returns null for
        // content that is not an owner element. Both are written as null.
        return b.owned.isEmpty() || !b.owned.first() ? QJsonValue() : recordedStateToJson(*b.owned.first());
    case RecordedBox::OwnedList: {
        QJsonArray array;
        for (const RecordedStatePtr &item : b.owned)
            array.append(item ? recordedStateToJson(*item) : QJsonValue());
        return array;
    }
    case RecordedBox::Null:
        break;
    }
    return QJsonValue();
}

} // namespace

// Needs no context: the ids were taken with the state, so writing it hands out none, and the live
// elements may have changed or gone since. The members are listed in writeDeep's order and go
// through the same class shapes.
QJsonValue recordedStateToJson(const RecordedState &s)
{
    if (!s.shape)
        return QJsonValue();
    Members members;
    members.append({kOid, s.oid});
    members.append({kPid, s.pid});
    members.append({kType, s.shape->type});
    for (int i = 0; i < s.values.size(); ++i)
        members.append({s.shape->propertyKeys.at(i), valueJson(s, i)});
    for (int i = 0; i < s.boxes.size(); ++i)
        members.append({s.shape->boxKeys.at(i), boxJson(s.boxes.at(i))});
    return elementObject(s.shape->type, members);
}

RecordedValue NewDeUtil::captureValue(NewDeProp *p, const RecordedShape *shape, int i, QVector<QString> *texts,
                                      SerializeContext *context)
{
    // as propertyToJson reads it
    RecordedValue v;
    // The id is asked for before the value is looked at, so a property whose class does not match
    // its type name still takes its number, as it does in propertyToJson.
    v.id = context->idOf(p);
    const auto keepText = [&](const QString &text) {
        v.kind = RecordedValue::Text;
        // Texts live in one list for the whole state and the value keeps only its place there. The
        // third text taken has whole = 2.
        v.whole = texts->size();
        texts->append(text);
    };
    switch (shape->propertyKinds.at(i)) {
    case RecordedShape::Flag:
        if (auto *b = elementCast<NewDeBoolean>(p)) {
            v.kind = RecordedValue::Bool;
            v.flag = b->get();
        }
        break;
    case RecordedShape::Whole:
        if (auto *n = elementCast<NewDeInt>(p)) {
            v.kind = RecordedValue::Int;
            v.whole = n->get();
        }
        break;
    case RecordedShape::Long:
        if (auto *n = elementCast<NewDeULong>(p)) {
            v.kind = RecordedValue::Long;
            v.wide = qint64(n->get());
        }
        break;
    case RecordedShape::Real:
        if (auto *d = elementCast<NewDeDouble>(p)) {
            v.kind = RecordedValue::Double;
            v.real = d->get();
        }
        break;
    case RecordedShape::Text:
        if (auto *t = elementCast<NewDeString>(p))
            keepText(t->get());
        break;
    case RecordedShape::Rect: {
        auto *r = elementCast<NewDeRect>(p);
        graphic::Rect *rect = r ? r->get() : nullptr;
        v.kind = RecordedValue::Rect;
        v.four[0] = rect ? rect->left : 0;
        v.four[1] = rect ? rect->top : 0;
        v.four[2] = rect ? rect->width : 0;
        v.four[3] = rect ? rect->height : 0;
        break;
    }
    case RecordedShape::Color: {
        auto *c = elementCast<NewDeColor>(p);
        const QColor color = c && c->get() ? *c->get() : QColor();
        v.kind = RecordedValue::Color;
        v.four[0] = color.red();
        v.four[1] = color.green();
        v.four[2] = color.blue();
        v.four[3] = color.alpha();
        break;
    }
    case RecordedShape::Named:
        keepText(enumToString(shape->propertyTypes.at(i), p));
        break;
    }
    return v;
}

// Takes the element and all it owns as plain values; references are kept as id and class name
// only, which also ends the recursion at them. Null is returned for anything but an owner element.
// The walk follows writeDeep, so the ids come out the same whether an element is written or
// recorded.
RecordedStatePtr NewDeUtil::captureState(NewDocumentElement *e, SerializeContext *context)
{
    if (!e || e->kind() != KindOwner)
        return nullptr;
    auto *owner = static_cast<NewDeOwner *>(e);
    auto state = std::make_shared<RecordedState>();
    const QString type = e->typeName();
    state->oid = context->idOf(e);
    state->pid = context->idOf(holderOf(e));
    const RecordedShape *shape = shapeOf(owner, type);
    state->shape = shape;
    state->values.reserve(shape->propertyKeys.size());
    // Each property is an object of its own: their cache misses overlap.
    for (const NewDeProp *p : qAsConst(owner->propertyList))
        __builtin_prefetch(p);
    // Counts persistent properties only, as the shape lists no others. With a transient property
    // between two persistent ones, the second still has place 1.
    int i = 0;
    for (NewDeProp *p : qAsConst(owner->propertyList)) {
        if (!p->isPersistent())
            continue;
        state->values.append(captureValue(p, shape, i, &state->texts, context));
        ++i;
    }
    state->boxes.reserve(shape->boxKeys.size());
    for (NewDeBox *b : qAsConst(owner->boxList)) {
        if (!b->persistent)
            continue;
        // as elementToJson writes the content
        RecordedBox box;
        NewDocumentElement *content = b->content;
        switch (content ? content->kind() : 0) {
        case KindOwner:
            box.kind = RecordedBox::Owned;
            box.owned.append(captureState(content, context));
            break;
        case KindOwnerList:
            box.kind = RecordedBox::OwnedList;
            box.owned.reserve(static_cast<NewDeListBase *>(content)->count());
            for (NewDeOwner *item : qAsConst(*static_cast<NewDeListBase *>(content)->items))
                box.owned.append(captureState(item, context));
            break;
        case KindDependRef:
        case KindReference:
            if (NewDeOwner *target = static_cast<NewDeSingleRefBase *>(content)->target()) {
                box.kind = RecordedBox::Reference;
                box.target = recordedRef(target, context);
            }
            break;
        case KindDependRefList:
        case KindReferenceList:
            box.kind = RecordedBox::References;
            box.refs.reserve(static_cast<NewDeListBase *>(content)->count());
            for (NewDeOwner *item : qAsConst(*static_cast<NewDeListBase *>(content)->items))
                box.refs.append(recordedRef(item, context));
            break;
        default:
            break;
        }
        // A box is added even when it is empty or its reference has no target. The boxes are
        // matched to the shape's keys by place, so a skipped one would shift all that follow.
        state->boxes.append(box);
    }
    return state;
}

// Records the change of one property against an earlier state without taking the whole element
// again. Null means the change cannot be expressed this way: no earlier state, no owner element, a
// property that is not saved, or a place the state does not have. A result without values means
// that nothing differs.
std::shared_ptr<const RecordedChange> NewDeUtil::captureChangedValue(const RecordedStatePtr &before, NewDeProp *p,
                                                                     SerializeContext *context)
{
    auto *owner = dynamic_cast<NewDeOwner *>(p ? p->owner() : nullptr);
    if (!before || !owner || !p->isPersistent())
        return nullptr;
    // Finds the place of p among the persistent properties, the numbering captureState used. If p
    // is not in the list, i ends as the count of persistent ones, which the range test below
    // refuses when the state has just as many.
    int i = 0;
    for (NewDeProp *q : qAsConst(owner->propertyList)) {
        if (q == p)
            break;
        if (q->isPersistent())
            ++i;
    }
    if (i >= before->values.size() || i >= before->shape->propertyKeys.size())
        return nullptr;
    // The state after is `before` with this one value taken again: the change holds that value
    // where it differs, and the texts as the state after would hold them (a new text goes last;
    // the one it replaces stays unread).
    auto change = std::make_shared<RecordedChange>();
    change->oid = before->oid;
    change->pid = before->pid;
    change->texts = before->texts;
    const RecordedValue &was = before->values.at(i);
    RecordedValue now = captureValue(p, before->shape, i, &change->texts, context);
    // Capturing a text appends it even when it is unchanged. In that case the list is put back and
    // the old place is taken over. With three texts and the old one at place 1, the fresh copy
    // sits at 3; whole goes back to 1, and the comparison below then sees equal places.
    if (was.kind == RecordedValue::Text && now.kind == RecordedValue::Text && before->text(was) == change->texts.last()) {
        change->texts = before->texts;
        now.whole = was.whole;
    }
    if (now != was)
        change->values.append({i, now});
    return change;
}

// A property's JSON object as a recorded state holds it, and its members, for readProperty: the
// same answers as the QJsonObject the state writes.
class RecordedJson {
public:
    RecordedJson() = default;
    // Keeps a pointer to the state, not a copy, so the state has to outlive the object and the
    // members looked up in it.
    static RecordedJson property(const RecordedState *state, int index)
    {
        RecordedJson j;
        j.m_what = Property;
        j.m_state = state;
        j.m_index = index;
        return j;
    }
    static RecordedJson number(double d)
    {
        RecordedJson j;
        j.m_what = Number;
        j.m_number = d;
        return j;
    }
    bool isUndefined() const { return m_what == Undefined; }
    bool isObject() const { return m_what == Property || m_what == EmptyObject; }
    bool isBool() const { return m_what == Flag; }
    bool isDouble() const { return m_what == Number; }
    bool isString() const { return m_what == String; }
    bool toBool() const { return m_what == Flag && m_flag; }
    double toDouble() const { return m_what == Number ? m_number : 0.0; }
    QString toString() const { return m_what == String ? m_text : QString(); }
    // Anything that is not an object turns into an empty one, as with QJsonValue. Members of an
    // empty object are undefined.
    RecordedJson toObject() const
    {
        if (isObject())
            return *this;
        RecordedJson empty;
        empty.m_what = EmptyObject;
        return empty;
    }
    // A member of the property's object.
    RecordedJson value(const QString &key) const
    {
        RecordedJson j;
        if (m_what != Property)
            return j;
        const RecordedValue &v = m_state->values.at(m_index);
        if (key == kOid)
            return number(v.id);
        if (key == kType) {
            j.m_what = String;
            j.m_text = m_state->shape->propertyTypes.at(m_index);
            return j;
        }
        // A rectangle or colour answers for its four parts only. "value" is undefined for it, as
        // it is in the JSON object.
        if (v.kind == RecordedValue::Rect || v.kind == RecordedValue::Color) {
            static const char *rect[] = {"left", "top", "width", "height"};
            static const char *color[] = {"red", "green", "blue", "alpha"};
            const char **names = v.kind == RecordedValue::Rect ? rect : color;
            for (int k = 0; k < 4; ++k) {
                if (key == QLatin1String(names[k]))
                    return number(v.four[k]);
            }
            return j;
        }
        if (key != kValue)
            return j;
        switch (v.kind) {
        case RecordedValue::Bool:
            j.m_what = Flag;
            j.m_flag = v.flag;
            return j;
        case RecordedValue::Int:
            return number(v.whole);
        // The conversion loses what a double cannot hold: 9007199254740993 arrives as
        // 9007199254740992. Keeping this step makes a replayed state give the same number as a
        // document read from JSON.
        case RecordedValue::Long:
            // a 64-bit number is a double in the JSON
            return number(double(v.wide));
        case RecordedValue::Double:
            return number(v.real);
        case RecordedValue::Text:
            j.m_what = String;
            j.m_text = m_state->text(v);
            return j;
        default:
            return j;
        }
    }

private:
    // Says which of the fields below count: Property uses the state and index, Flag, Number and
    // String one value each. Undefined stands for a missing member and EmptyObject for an object
    // without members; isObject tells the two apart.
    enum What { Undefined, EmptyObject, Property, Flag, Number, String };
    What m_what = Undefined;
    const RecordedState *m_state = nullptr;
    int m_index = 0;
    bool m_flag = false;
    double m_number = 0.0;
    QString m_text;
};

// Sets the saved properties of a live element from a recorded state. Boxes and ids are left alone.
// Properties are found by name, not by place, so the element's list need not have the shape the
// state was taken with. The state must have a shape.
void NewDeUtil::replayStateProperties(NewDeOwner *e, const RecordedState &state)
{
    if (!e)
        return;
    for (NewDeProp *p : e->propertyList) {
        if (!p->isPersistent())
            continue;
        // a member the state lacks reads as an empty object, as in the JSON
        const int i = state.shape->propertyIndex(p->name());
        readProperty(p, i >= 0 ? RecordedJson::property(&state, i) : RecordedJson().toObject());
    }
}

// Writes the part of a tree that the context accepts. The first time an element is reached it is
// written in full, even from a reference; after that only a reference to it is written. The
// unwritten list holds holders that were given an id before their own turn, so that having an id
// is not mistaken for having been written.
QJsonValue NewDeUtil::elementToJsonFiltered(NewDocumentElement *e, SerializeContext *context)
{
    if (!e)
        return QJsonValue();
    switch (e->kind()) {
    case KindOwner: {
        if (!context->accepts(e))
            return QJsonValue();
        if (context->contains(e) && !context->unwrittenList.contains(e))
            return referenceObject(e, context);
        // Taken off the list before its members are written, so a reference back to this element
        // from inside it comes out as a reference and the recursion ends.
        context->unwrittenList.removeAll(e);
        QJsonObject json;
        json.insert(kOid, context->idOf(e));
        NewDocumentElement *h = holderOf(e);
        int pid = 0;
        if (h && context->accepts(h)) {
            // Has to be tested before idOf below makes the holder known to the context. In the
            // other order the holder would look written already, and when reached later it would
            // be reduced to a reference.
            if (!context->contains(h) && !context->unwrittenList.contains(h))
                context->unwrittenList.append(h);
            pid = context->idOf(h);
        }
        json.insert(kPid, pid);
        json.insert(kType, e->typeName());
        auto *owner = static_cast<NewDeOwner *>(e);
        for (NewDeProp *p : owner->propertyList) {
            if (p->isPersistent())
                json.insert(p->name(), propertyToJson(p, context));
        }
        for (NewDeBox *b : qAsConst(owner->boxList)) {
            if (b->persistent)
                json.insert(b->key, elementToJsonFiltered(b->content, context));
        }
        return json;
    }
    case KindOwnerList:
    case KindReferenceList:
    case KindDependRefList: {
        // Owner and reference lists leave out items that the context refuses. A
        // dependent-reference list writes null in their place and so keeps its length and the
        // position of the others.
        bool keepNulls = e->kind() == KindDependRefList;
        QJsonArray array;
        const auto items = *static_cast<NewDeListBase *>(e)->items;
        for (NewDeOwner *item : items) {
            QJsonValue v = elementToJsonFiltered(item, context);
            if (keepNulls || !v.isNull())
                array.append(v);
        }
        return array;
    }
    case KindDependRef:
    case KindReference: {
        NewDeOwner *target = static_cast<NewDeSingleRefBase *>(e)->target();
        if (target && context->contains(target))
            return referenceObject(target, context);
        // A target not seen before is written in full where the reference stands. Through toObject
        // a refused or missing target becomes an empty object, while writeDeep writes null for a
        // reference without target.
        return elementToJsonFiltered(target, context).toObject();
    }
    default:
        return QJsonValue();
    }
}

// --- the indented text, written directly ---------------------------------------------------

namespace {

// Appends what QJsonDocument::toJson(Indented) writes for the same values: four blanks a level,
// members in key order, numbers and strings spelled as Qt spells them.
class TextOut {
public:
    // Holds nothing but the buffer it appends to, so several of these can work on one buffer in
    // turn. The methods that write text each make their own and pass the buffer on.
    explicit TextOut(QByteArray &out) : m_out(out) {}
    void indent(int level) { m_out.append(4 * level, ' '); }
    void raw(const char *text) { m_out.append(text); }
    void raw(char c) { m_out.append(c); }
    void integer(qint64 n)
    {
        // Digits are filled in from the end of the buffer. The longest case, -9223372036854775808,
        // takes 20 characters.
        char buffer[24];
        char *end = buffer + sizeof buffer;
        char *p = end;
        // Negated as an unsigned number because the smallest qint64 has no positive counterpart in
        // its own type.
        quint64 u = n < 0 ? quint64(0) - quint64(n) : quint64(n);
        do {
            *--p = char('0' + u % 10);
            u /= 10;
        } while (u);
        if (n < 0)
            *--p = '-';
        m_out.append(p, int(end - p));
    }
    // A number as a QJsonValue holds it: integers up to 2^53 are written as such; other values
    // through Qt's own writer.
    void number(double d)
    {
        // 3.0 is written as 3, while 1.5 goes to Qt. NaN fails the comparison with its own floor
        // and an infinity fails the size test, so the cast to qint64 below gets neither.
        if (d == std::floor(d) && std::fabs(d) <= 9007199254740992.0) {
            integer(qint64(d));
            return;
        }
        qtNumber(QJsonValue(d));
    }
    void number(qint64 n)
    {
        if (n <= (qint64(1) << 53) && n >= -(qint64(1) << 53)) {
            integer(n);
            return;
        }
        qtNumber(QJsonValue(n));
    }
    // Looks first whether any character needs an escape. Most texts need none and are converted in
    // one piece; a quote, a backslash, a control character or a surrogate sends the whole text
    // through escaped instead.
    void string(const QString &s)
    {
        m_out.append('"');
        const QChar *c = s.constData();
        const int n = s.size();
        bool plain = true;
        for (int i = 0; i < n && plain; ++i) {
            const ushort u = c[i].unicode();
            plain = u >= 0x20 && u != '"' && u != '\\' && !QChar::isSurrogate(u);
        }
        if (plain)
            m_out.append(s.toUtf8());
        else
            escaped(s);
        m_out.append('"');
    }

private:
    // Qt is given the number in an array of one and the brackets are cut off: "[1.5]" has five
    // characters, of which the middle three are kept.
    void qtNumber(const QJsonValue &v)
    {
        const QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        m_out.append(text.constData() + 1, text.size() - 2);
    }
    void escaped(const QString &s)
    {
        static const char hex[] = "0123456789abcdef";
        const QChar *c = s.constData();
        const int n = s.size();
        for (int i = 0; i < n; ++i) {
            const ushort u = c[i].unicode();
            if (u < 0x80) {
                if (u >= 0x20 && u != '"' && u != '\\') {
                    m_out.append(char(u));
                    continue;
                }
                // This backslash opens each of the escapes in the switch, so the cases add only
                // what follows it. A control character without a short form, such as 0x01, ends as
                // u0001 behind it.
                m_out.append('\\');
                switch (u) {
                case '"': m_out.append('"'); break;
                case '\\': m_out.append('\\'); break;
                case 0x08: m_out.append('b'); break;
                case 0x0c: m_out.append('f'); break;
                case 0x0a: m_out.append('n'); break;
                case 0x0d: m_out.append('r'); break;
                case 0x09: m_out.append('t'); break;
                default:
                    m_out.append("u00");
                    m_out.append(hex[u >> 4]);
                    m_out.append(hex[u & 0xf]);
                }
            } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(c[i + 1].unicode())) {
                // The two halves are converted together, since neither has a UTF-8 form of its
                // own, and the index is moved past the second one.
                m_out.append(QString(c + i, 2).toUtf8());
                ++i;
            } else if (QChar::isSurrogate(u)) {
                // no UTF-8 for half a pair: the escape stands for it
                m_out.append("\\u");
                // Four hexadecimal digits from the highest down: a lone 0xd83d is written as d83d
                // after the u.
                for (int shift = 12; shift >= 0; shift -= 4)
                    m_out.append(hex[(u >> shift) & 0xf]);
            } else {
                m_out.append(QString(c + i, 1).toUtf8());
            }
        }
    }
    QByteArray &m_out;
};

// Qt orders an object's members by key, byte by byte for the ASCII keys of element classes.
bool keyBefore(const QString &a, const QString &b) { return a < b; }

} // namespace

namespace {

// An owner's own ids, before those of what its boxes hold.
void assignOwnIds(NewDeOwner *owner, SerializeContext *context)
{
    // The element, its holder, then the persistent properties: the order in which writeDeep asks
    // for them.
    context->idOf(owner);
    context->idOf(holderOf(owner));
    for (NewDeProp *p : owner->propertyList) {
        if (p->isPersistent())
            context->idOf(p);
    }
}

// The ids handed out in the order writeDeep hands them out; with readOnly, only to what the
// reader registered and holds (an owner without an id came later).
void assignIdsInWriteOrder(NewDocumentElement *e, SerializeContext *context, bool readOnly)
{
    if (!e)
        return;
    switch (e->kind()) {
    case KindOwner: {
        // Leaves out the element together with everything below it. What was added after the read
        // gets its ids when it is first written.
        if (readOnly && !context->contains(e))
            return;
        auto *owner = static_cast<NewDeOwner *>(e);
        assignOwnIds(owner, context);
        for (NewDeBox *b : qAsConst(owner->boxList)) {
            if (b->persistent)
                assignIdsInWriteOrder(b->content, context, readOnly);
        }
        break;
    }
    case KindOwnerList:
        for (NewDeOwner *item : qAsConst(*static_cast<NewDeListBase *>(e)->items))
            assignIdsInWriteOrder(item, context, readOnly);
        break;
    case KindDependRef:
    case KindReference:
        // a read reference's target is a read owner, which has its id
        if (!readOnly)
            context->idOf(static_cast<NewDeSingleRefBase *>(e)->target());
        break;
    case KindDependRefList:
    case KindReferenceList:
        if (!readOnly) {
            for (NewDeOwner *item : qAsConst(*static_cast<NewDeListBase *>(e)->items))
                context->idOf(item);
        }
        break;
    default:
        break;
    }
}

// About how many ids a tree just read still takes: one for each persistent property (the reader
// registers the owners, and holders are owners). Counted without a lookup, as the room for them
// is made before they are given.
int countPropertiesIn(NewDocumentElement *e)
{
    // References are not followed, so an element counts once, at the place that owns it. An
    // element with 30 persistent properties that owns a list of ten elements with five each gives
    // 80.
    if (!e)
        return 0;
    int count = 0;
    if (e->kind() == KindOwner) {
        auto *owner = static_cast<NewDeOwner *>(e);
        for (NewDeProp *p : owner->propertyList)
            count += p->isPersistent() ? 1 : 0;
        for (NewDeBox *b : qAsConst(owner->boxList)) {
            if (b->persistent)
                count += countPropertiesIn(b->content);
        }
    } else if (e->kind() == KindOwnerList) {
        for (NewDeOwner *item : qAsConst(*static_cast<NewDeListBase *>(e)->items))
            count += countPropertiesIn(item);
    }
    return count;
}

} // namespace

// Run before text is written directly. The text puts members in key order, and ids handed out
// along the way would follow that order instead of the tree writer's. After this walk the text
// writer only looks up ids that exist.
void NewDeUtil::assignIds(NewDocumentElement *e, SerializeContext *context)
{
    assignIdsInWriteOrder(e, context, false);
}

// Puts off the ids of a tree just read until the context is about to give another object a new
// one. The callback first asks the context whether it still has the element, because it holds a
// plain pointer and may run much later. The flag, when there is one, is set either way and tells
// ReadIdSlices that the work is over.
void giveReadIdsBeforeFirstNewId(NewDocumentElement *read, SerializeContext *context, std::shared_ptr<bool> given)
{
    context->setBeforeFirstNewId([read, context, given] {
        if (context->contains(read))
            assignIdsInWriteOrder(read, context, true);
        if (given)
            *given = true;
    });
}

// Spreads the ids of a read tree over several calls of step. The same ids stay registered as one
// walk at the context's first new id, so nothing depends on the slices being finished in time;
// m_given is the flag both sides share.
ReadIdSlices::ReadIdSlices(NewDeOwner *read, SerializeContext *context) : m_root(read), m_context(context)
{
    giveReadIdsBeforeFirstNewId(read, context, m_given);
}

// Goes back to the counting phase and clears the walk's position. The root's own properties must
// be marked uncounted as well, because the total starts from 0 again.
void ReadIdSlices::restart()
{
    m_phase = Count;
    m_ownCounted = false;
    m_newIds = 0;
    m_box = 0;
    m_item = 0;
}

// Visits what the root's persistent boxes hold, and can stop and go on later: m_box and m_item
// keep the place between calls. The contents of an owner list are visited one element at a time,
// any other box in one go. The time is asked after a visit and not before it, so a call that finds
// work left gets some of it done even with a budget of 0. False means that there is more to visit.
bool ReadIdSlices::walk(const std::function<void(NewDocumentElement *)> &visit, const std::function<bool()> &spent)
{
    NewDeOwner *root = m_root;
    while (m_box < root->boxList.size()) {
        NewDeBox *b = root->boxList.at(m_box);
        if (b->persistent && b->content && b->content->kind() == KindOwnerList) {
            const auto &items = *static_cast<NewDeListBase *>(b->content)->items;
            while (m_item < items.size()) {
                visit(items.at(m_item++));
                if (m_item < items.size() && spent())
                    return false;
            }
        } else if (b->persistent) {
            visit(b->content);
        }
        ++m_box;
        m_item = 0;
        if (m_box < root->boxList.size() && spent())
            return false;
    }
    // The position goes back to the start because the counting and the assigning phase walk the
    // same boxes one after the other with the same two fields.
    m_box = 0;
    m_item = 0;
    return true;
}

// Does one slice of work and returns true when nothing is left to do. That is also the answer when
// the root is gone or the context no longer knows it. The first phase counts, the second hands out
// ids in write order, and one call may finish the first and begin the second if time remains.
bool ReadIdSlices::step(int budgetMs)
{
    NewDeOwner *root = m_root;
    // the context gave them all at once meanwhile, at its first other id
    if (*m_given)
        m_phase = Done;
    if (!root || !m_context->contains(root) || m_phase == Done)
        return true;
    QElapsedTimer clock;
    clock.start();
    const auto spent = [&clock, budgetMs] { return clock.elapsed() >= budgetMs; };
    // the slice's own ids must not set off the whole walk at once
    m_context->setBeforeFirstNewId(nullptr);
    // Counted first, as a save does, so that the room for the ids is made at once: grown a step
    // at a time, between the window's other work, it left holes that outlived the document.
    const bool counting = m_phase == Count;
    if (counting) {
        if (!m_ownCounted) {
            for (NewDeProp *p : root->propertyList)
                m_newIds += p->isPersistent() ? 1 : 0;
            // Counting can take several slices; the root's own properties are added in the first
            // one and must not be added again.
            m_ownCounted = true;
        }
        if (walk([this](NewDocumentElement *e) { m_newIds += countPropertiesIn(e); }, spent)) {
            // Room is made before the first id of the tree is given. The root's own ids follow at
            // once, ahead of those of its boxes, as in assignIdsInWriteOrder.
            m_context->reserve(m_newIds);
            assignOwnIds(root, m_context);
            m_phase = Assign;
        }
    }
    // the root's owner lists an element at a time, the rest of its boxes at once
    if (m_phase == Assign && !(counting && spent())
        && walk([this](NewDocumentElement *e) { assignIdsInWriteOrder(e, m_context, true); }, spent))
        m_phase = Done;
    // Between two slices somebody else may ask for an id. With the callback back in place the
    // remaining ids are then given first, and the read tree keeps the numbers it would have had.
    if (m_phase != Done) {
        giveReadIdsBeforeFirstNewId(root, m_context, m_given);
        return false;
    }
    return true;
}

// An estimate of the new ids a write would hand out, used to reserve room. Nothing is registered
// while counting, so an object without an id counts each time it is met: a new holder of ten items
// in a list counts once for itself and once for each item. The result can be too high, which costs
// room but changes no id.
int NewDeUtil::countNewIds(NewDocumentElement *e, SerializeContext *context)
{
    if (!e)
        return 0;
    const auto isNew = [context](serialize::DocumentElement *x) { return x && !context->contains(x) ? 1 : 0; };
    int count = 0;
    switch (e->kind()) {
    case KindOwner: {
        auto *owner = static_cast<NewDeOwner *>(e);
        count += isNew(e) + isNew(holderOf(e));
        for (NewDeProp *p : owner->propertyList) {
            if (p->isPersistent())
                count += isNew(p);
        }
        for (NewDeBox *b : qAsConst(owner->boxList)) {
            if (b->persistent)
                count += countNewIds(b->content, context);
        }
        break;
    }
    case KindOwnerList:
        for (NewDeOwner *item : qAsConst(*static_cast<NewDeListBase *>(e)->items))
            count += countNewIds(item, context);
        break;
    case KindDependRef:
    case KindReference:
        count += isNew(static_cast<NewDeSingleRefBase *>(e)->target());
        break;
    case KindDependRefList:
    case KindReferenceList:
        for (NewDeOwner *item : qAsConst(*static_cast<NewDeListBase *>(e)->items))
            count += isNew(item);
        break;
    default:
        break;
    }
    return count;
}

namespace {

using Member = NewDeUtil::TextMember;

// The order of an element's members by key, kept per class while the keys stay the same; false
// when a key is given twice (QJsonObject would keep one: the tree writer answers then).
bool sortedMembers(const QString &type, QVarLengthArray<Member, 48> &members)
{
    // order[k] is the place, among the members as the class lists them, of the one that comes k-th
    // by key. For oid, pid, type, name it is 3, 0, 1, 2.
    struct Order {
        QVector<QString> keys;
        QVector<int> order;
        bool unique;
    };
    static QHash<QString, Order> orders;
    auto it = orders.find(type);
    bool same = it != orders.end() && it->keys.size() == members.size();
    for (int i = 0; same && i < members.size(); ++i)
        same = members[i].key == it->keys[i];
    // When the names differ from last time the class's entry is replaced. Elements of one class
    // whose members keep changing are still ordered correctly, but are sorted each time.
    if (!same) {
        Order o;
        for (const Member &m : members)
            o.keys.append(m.key);
        for (int i = 0; i < members.size(); ++i)
            o.order.append(i);
        std::stable_sort(o.order.begin(), o.order.end(),
                         [&o](int a, int b) { return keyBefore(o.keys[a], o.keys[b]); });
        o.unique = true;
        // Equal names stand next to each other after sorting, so comparing neighbours finds every
        // duplicate.
        for (int i = 1; i < o.order.size(); ++i)
            o.unique = o.unique && o.keys[o.order[i - 1]] != o.keys[o.order[i]];
        it = orders.insert(type, o);
    }
    if (!it->unique)
        return false;
    // The members are reordered from a copy, since writing them in place would overwrite entries
    // that are still to be moved.
    const QVarLengthArray<Member, 48> copy = members;
    for (int i = 0; i < members.size(); ++i)
        members[i] = copy[it->order[i]];
    return true;
}

} // namespace

// Writes as text what writeDeep builds as a tree. The caller has already written the indentation
// of the first line, so level serves the lines that follow. False comes from an element with a
// repeated member name somewhere below; the buffer then holds a part of the text and must be
// discarded.
bool NewDeUtil::writeValueText(NewDocumentElement *e, SerializeContext *context, QByteArray &out, int level)
{
    TextOut w(out);
    if (!e) {
        w.raw("null");
        return true;
    }
    switch (e->kind()) {
    case KindOwner:
        return writeOwnerText(static_cast<NewDeOwner *>(e), context, out, level, {});
    case KindOwnerList: {
        const auto &items = *static_cast<NewDeListBase *>(e)->items;
        // An empty list is spread over two lines, the closing bracket on the second, because the
        // line break is written before it is known whether items follow.
        w.raw("[\n");
        for (int i = 0; i < items.size(); ++i) {
            w.indent(level + 1);
            if (!writeValueText(items[i], context, out, level + 1))
                return false;
            w.raw(i + 1 < items.size() ? ",\n" : "\n");
        }
        w.indent(level);
        w.raw(']');
        return true;
    }
    case KindDependRef:
    case KindReference: {
        NewDeOwner *target = static_cast<NewDeSingleRefBase *>(e)->target();
        if (!target) {
            w.raw("null");
            return true;
        }
        writeReferenceText(target, context, out, level);
        return true;
    }
    case KindDependRefList:
    case KindReferenceList: {
        const auto &items = *static_cast<NewDeListBase *>(e)->items;
        w.raw("[\n");
        for (int i = 0; i < items.size(); ++i) {
            w.indent(level + 1);
            writeReferenceText(items[i], context, out, level + 1);
            w.raw(i + 1 < items.size() ? ",\n" : "\n");
        }
        w.indent(level);
        w.raw(']');
        return true;
    }
    default:
        w.raw("null");
        return true;
    }
}

// The two members are written out in key order by hand: oid before type. The result has to match
// referenceObject.
void NewDeUtil::writeReferenceText(NewDocumentElement *target, SerializeContext *context, QByteArray &out, int level)
{
    TextOut w(out);
    w.raw("{\n");
    w.indent(level + 1);
    w.raw("\"oid\": ");
    w.integer(context->idOf(target));
    w.raw(",\n");
    w.indent(level + 1);
    w.raw("\"type\": ");
    w.string(kRefPrefix + (target ? target->typeName() : QString()));
    w.raw('\n');
    w.indent(level);
    w.raw('}');
}

// The text form of propertyToJson. Each branch lists its members in alphabetical order, since Qt's
// objects are sorted by key: height, left, oid, top, type, width for a rectangle. A new member has
// to be put in at its sorted place, or the text would differ from the tree writer's.
void NewDeUtil::writePropertyText(NewDeProp *p, SerializeContext *context, QByteArray &out, int level)
{
    TextOut w(out);
    const QString type = p->typeName();
    const auto member = [&w, level](const char *key, bool last) {
        w.indent(level + 1);
        w.raw('"');
        w.raw(key);
        w.raw("\": ");
        Q_UNUSED(last)
    };
    const auto end = [&w](bool last) { w.raw(last ? "\n" : ",\n"); };
    const int id = context->idOf(p);
    w.raw("{\n");
    if (type == QLatin1String("Rect")) {
        auto *v = dynamic_cast<NewDeRect *>(p);
        graphic::Rect *r = v ? v->get() : nullptr;
        member("height", false), w.integer(r ? r->height : 0), end(false);
        member("left", false), w.integer(r ? r->left : 0), end(false);
        member("oid", false), w.integer(id), end(false);
        member("top", false), w.integer(r ? r->top : 0), end(false);
        member("type", false), w.string(type), end(false);
        member("width", true), w.integer(r ? r->width : 0), end(true);
    } else if (type == QLatin1String("Color")) {
        auto *v = dynamic_cast<NewDeColor *>(p);
        const QColor color = v && v->get() ? *v->get() : QColor();
        member("alpha", false), w.integer(color.alpha()), end(false);
        member("blue", false), w.integer(color.blue()), end(false);
        member("green", false), w.integer(color.green()), end(false);
        member("oid", false), w.integer(id), end(false);
        member("red", false), w.integer(color.red()), end(false);
        member("type", true), w.string(type), end(true);
    } else {
        member("oid", false), w.integer(id), end(false);
        // A property whose class does not match its type name has no value.
        bool hasValue = true;
        // The value goes to a buffer of its own because "type" comes before it: whether that line
        // ends in a comma is known only once it is clear that there is a value.
        QByteArray value;
        TextOut v(value);
        if (type == QLatin1String("boolean")) {
            auto *b = dynamic_cast<NewDeBoolean *>(p);
            hasValue = b;
            if (b)
                v.raw(b->get() ? "true" : "false");
        } else if (type == QLatin1String("int")) {
            auto *i = dynamic_cast<NewDeInt *>(p);
            hasValue = i;
            if (i)
                v.integer(i->get());
        } else if (type == QLatin1String("ulong")) {
            auto *u = dynamic_cast<NewDeULong *>(p);
            hasValue = u;
            if (u)
                v.number(qint64(u->get()));
        } else if (type == QLatin1String("double")) {
            auto *d = dynamic_cast<NewDeDouble *>(p);
            hasValue = d;
            if (d)
                v.number(d->get());
        } else if (type == QLatin1String("String")) {
            auto *t = dynamic_cast<NewDeString *>(p);
            hasValue = t;
            if (t)
                v.string(t->get());
        } else {
            v.string(enumToString(type, p));
        }
        member("type", !hasValue), w.string(type), end(!hasValue);
        if (hasValue) {
            member("value", true);
            out.append(value);
            end(true);
        }
    }
    w.indent(level);
    w.raw('}');
}

// Lists what the element has to write, sorted by key, as entries that say where each value comes
// from; no value is read and no id is asked for yet. The extra numbers are sorted in among the
// element's own members. False means a name occurs twice.
bool NewDeUtil::ownerMembers(NewDeOwner *owner, const QVector<QPair<QString, int>> &extra,
                             QVarLengthArray<TextMember, 48> &members)
{
    members.clear();
    members.append({kOid, TextMember::Id, nullptr, 0});
    members.append({kPid, TextMember::Holder, nullptr, 0});
    members.append({kType, TextMember::Type, nullptr, 0});
    for (NewDeProp *p : owner->propertyList) {
        if (p->isPersistent())
            members.append({p->name(), TextMember::Property, p, 0});
    }
    for (NewDeBox *b : qAsConst(owner->boxList)) {
        if (b->persistent)
            members.append({b->key, TextMember::Box, b, 0});
    }
    for (const auto &x : extra)
        members.append({x.first, TextMember::Number, nullptr, x.second});
    const QString type = owner->typeName();
    // With extra members the order is kept under a name of its own. Otherwise a top element and
    // nested ones of the same class would replace each other's order again and again.
    return sortedMembers(extra.isEmpty() ? type : QStringLiteral("\x01top ") + type, members);
}

// The item is an untyped pointer and what tells its class. The casts have to name the types that
// ownerMembers stored, a NewDeProp for Property and a NewDeBox for Box.
bool NewDeUtil::writeMemberValue(NewDeOwner *owner, const TextMember &m, SerializeContext *context, QByteArray &out,
                                 int level)
{
    TextOut w(out);
    switch (m.what) {
    case TextMember::Id: w.integer(context->idOf(owner)); break;
    case TextMember::Holder: w.integer(context->idOf(holderOf(owner))); break;
    case TextMember::Type: w.string(owner->typeName()); break;
    case TextMember::Number: w.integer(m.number); break;
    case TextMember::Property:
        writePropertyText(static_cast<NewDeProp *>(const_cast<void *>(m.item)), context, out, level);
        break;
    case TextMember::Box:
        return writeValueText(static_cast<const NewDeBox *>(m.item)->content, context, out, level);
    }
    return true;
}

// The member list is made before the opening brace, so an element with a repeated name writes
// nothing itself. Elements around it have already written their part, which is why the failure is
// passed up to the top.
bool NewDeUtil::writeOwnerText(NewDeOwner *owner, SerializeContext *context, QByteArray &out, int level,
                               const QVector<QPair<QString, int>> &extra)
{
    QVarLengthArray<TextMember, 48> members;
    if (!ownerMembers(owner, extra, members))
        return false;
    TextOut w(out);
    w.raw("{\n");
    for (int i = 0; i < members.size(); ++i) {
        w.indent(level + 1);
        w.string(members[i].key);
        w.raw(": ");
        if (!writeMemberValue(owner, members[i], context, out, level + 1))
            return false;
        w.raw(i + 1 < members.size() ? ",\n" : "\n");
    }
    w.indent(level);
    w.raw('}');
    return true;
}

// --- the same text a slice at a time -------------------------------------------------------

struct IndentedTextSlices::State {
    NewDeUtil *util;
    // The tree lives on between slices and the root may be deleted there. The pointer then becomes
    // null and the next step reports Failed.
    QPointer<NewDeOwner> root;
    SerializeContext *context;
    QVector<QPair<QString, int>> top;
    // The phases run in this order and are never repeated. Count adds up the new ids, Reserve
    // makes room and gives the root's own ids, Ids gives the rest, Open sorts the members and
    // starts the text, and Members writes it.
    enum Phase { Start, Count, Reserve, Ids, Open, Members, Finished } phase = Start;
    int box = 0;
    int member = 0;
    int item = 0;
    // objects that get their id in this text
    int newIds = 0;
    // Set while the list of the current member has its opening line written but not its closing
    // bracket, so that a later slice goes on with the items and does not open it again.
    bool listOpen = false;
    // Filled once in Open. The entries point at the root's properties and boxes, so these have to
    // stay in place until the last member is written.
    QVarLengthArray<NewDeUtil::TextMember, 48> members;
    QByteArray text;
};

// A root that is no owner element is stored as null, and the first step answers Failed.
IndentedTextSlices::IndentedTextSlices(NewDeUtil *util, NewDocumentElement *root, SerializeContext *context,
                                       const QVector<QPair<QString, int>> &topMembers)
    : d(new State{util, root && root->kind() == KindOwner ? static_cast<NewDeOwner *>(root) : nullptr, context,
                  topMembers})
{
}

IndentedTextSlices::~IndentedTextSlices() = default;

// Moves the text out without copying it. It is complete only after step has returned Done; before
// that it ends wherever the last slice stopped.
QByteArray IndentedTextSlices::takeText() { return std::move(d->text); }

// A hint to avoid growing the text step by step. A size of zero or less, or of 2^30 (1073741824)
// bytes and more, is ignored and the text grows as needed.
void IndentedTextSlices::reserveText(qint64 bytes)
{
    if (bytes > 0 && bytes < (qint64(1) << 30))
        d->text.reserve(int(bytes));
}

// Goes on from where the last call stopped: phase, box, item and member are the whole memory. More
// means call again, and after Done a further call answers Done again. The time is checked after a
// piece of work, so the text advances even with a tiny budget, and one large element can overrun
// it.
IndentedTextSlices::Progress IndentedTextSlices::step(int budgetMs)
{
    State &s = *d;
    if (!s.root)
        return Failed;
    QElapsedTimer clock;
    clock.start();
    const auto spent = [&clock, budgetMs] { return clock.elapsed() >= budgetMs; };
    NewDeOwner *root = s.root;
    // An owner list of the root goes an element at a time; everything else at once.
    const auto ownerList = [](const NewDeBox *b) {
        return b->content && b->content->kind() == KindOwnerList ? static_cast<NewDeListBase *>(b->content) : nullptr;
    };
    if (s.phase == State::Start) {
        // This save hands out the ids the read tree was to take first, in the same order, a slice
        // at a time: not all at once at its first new id.
        if (s.context->contains(root))
            s.context->setBeforeFirstNewId(nullptr);
        // the root and what it holds outside its owner lists
        const auto isNew = [&s](serialize::DocumentElement *x) { return x && !s.context->contains(x) ? 1 : 0; };
        s.newIds = isNew(root) + isNew(holderOf(root));
        for (NewDeProp *p : root->propertyList) {
            if (p->isPersistent())
                s.newIds += isNew(p);
        }
        for (NewDeBox *b : qAsConst(root->boxList)) {
            if (b->persistent && !ownerList(b))
                s.newIds += s.util->countNewIds(b->content, s.context);
        }
        s.phase = State::Count;
    }
    // what the root's owner lists hold, counted an element at a time
    while (s.phase == State::Count) {
        if (s.box >= root->boxList.size()) {
            // The Ids phase walks the same boxes with the same two fields, so they go back to the
            // start.
            s.box = 0;
            s.item = 0;
            s.phase = State::Reserve;
            // the room (tens of milliseconds for a large document's first save) begins a slice
            // when half of this one is gone
            if (s.newIds > 0 && 2 * clock.elapsed() >= budgetMs)
                return More;
            break;
        }
        NewDeBox *b = root->boxList.at(s.box);
        NewDeListBase *list = b->persistent ? ownerList(b) : nullptr;
        // The list's size is read on each pass. Once its items are used up, the same code that
        // skips an ordinary box moves on to the next one.
        if (list && s.item < list->items->size()) {
            s.newIds += s.util->countNewIds(list->items->at(s.item++), s.context);
            if (spent())
                return More;
            continue;
        }
        s.item = 0;
        ++s.box;
    }
    if (s.phase == State::Reserve) {
        s.context->reserve(s.newIds);
        // the ids in the order the tree writer hands them out (assignIds, sliced)
        s.context->idOf(root);
        s.context->idOf(holderOf(root));
        for (NewDeProp *p : root->propertyList) {
            if (p->isPersistent())
                s.context->idOf(p);
        }
        s.phase = State::Ids;
        if (spent())
            return More;
    }
    // Same walk as the loops above, now giving the ids. It must be finished before any text is
    // written, because the text follows key order and the ids follow the order of the boxes.
    while (s.phase == State::Ids) {
        if (s.box >= root->boxList.size()) {
            s.phase = State::Open;
            break;
        }
        NewDeBox *b = root->boxList.at(s.box);
        if (!b->persistent) {
            ++s.box;
            continue;
        }
        if (NewDeListBase *list = ownerList(b)) {
            if (s.item < list->items->size()) {
                s.util->assignIds(list->items->at(s.item++), s.context);
                if (spent())
                    return More;
                continue;
            }
        } else {
            s.util->assignIds(b->content, s.context);
        }
        s.item = 0;
        ++s.box;
    }
    if (s.phase == State::Open) {
        if (!s.util->ownerMembers(root, s.top, s.members))
            return Failed;
        // keeps the room reserved
        s.text.resize(0);
        s.text.append("{\n");
        s.phase = State::Members;
        if (spent())
            return More;
    }
    TextOut w(s.text);
    while (s.phase == State::Members) {
        if (s.member >= s.members.size()) {
            // The line break after the last brace belongs to the text, as elementToIndentedText
            // writes it too.
            w.raw("}\n");
            s.phase = State::Finished;
            break;
        }
        const NewDeUtil::TextMember &m = s.members[s.member];
        NewDeListBase *list = m.what == NewDeUtil::TextMember::Box ? ownerList(static_cast<const NewDeBox *>(m.item)) : nullptr;
        // A member that is not an owner list is written in one piece, whatever the budget.
        if (!list) {
            w.indent(1);
            w.string(m.key);
            w.raw(": ");
            if (!s.util->writeMemberValue(root, m, s.context, s.text, 1))
                return Failed;
        } else {
            if (!s.listOpen) {
                w.indent(1);
                w.string(m.key);
                w.raw(": [\n");
                s.listOpen = true;
                s.item = 0;
            }
            if (s.item < list->items->size()) {
                w.indent(2);
                if (!s.util->writeValueText(list->items->at(s.item), s.context, s.text, 2))
                    return Failed;
                ++s.item;
                // The item index has been moved on already, so it tells whether another item
                // follows and a comma is due. If time runs out after the last item, the next slice
                // starts by closing the bracket.
                w.raw(s.item < list->items->size() ? ",\n" : "\n");
                if (spent())
                    return More;
                continue;
            }
            w.indent(1);
            w.raw(']');
            s.listOpen = false;
        }
        ++s.member;
        w.raw(s.member < s.members.size() ? ",\n" : "\n");
        if (spent())
            return More;
    }
    return Done;
}

// The whole text in one call, byte for byte in the layout the slices give. False means either that
// the element is no owner element, with out untouched, or that a member name is repeated, with a
// part of the text in out. In both cases the caller needs another writer.
bool NewDeUtil::elementToIndentedText(NewDocumentElement *e, SerializeContext *context, QByteArray *out,
                                      const QVector<QPair<QString, int>> &topMembers)
{
    if (!e || e->kind() != KindOwner)
        return false;
    assignIds(e, context);
    out->clear();
    if (!writeOwnerText(static_cast<NewDeOwner *>(e), context, *out, 0, topMembers))
        return false;
    out->append('\n');
    return true;
}

// --- readers -----------------------------------------------------------------------------

NewDocumentElement *NewDeUtil::jsonToElement(const QJsonValue &value, SerializeContext *context, int kind)
{
    return readElement(value, context, kind, false, nullptr);
}

NewDocumentElement *NewDeUtil::jsonToOwnedElement(const QJsonValue &value, SerializeContext *context)
{
    return jsonToElement(value, context, KindOwner);
}

// The readers ending in 2 pass true for second. They differ from the others in one point: an
// element found in full where a reference belongs is not noted in the context for the later check.
NewDocumentElement *NewDeUtil::jsonToElement2(const QJsonValue &value, SerializeContext *context, int kind)
{
    return readElement(value, context, kind, true, nullptr);
}

NewDocumentElement *NewDeUtil::jsonToOwnedElement2(const QJsonValue &value, SerializeContext *context)
{
    return jsonToElement2(value, context, KindOwner);
}

template <class Object>
NewDocumentElement *NewDeUtil::readOwner(const Object &o, SerializeContext *context, bool second)
{
    // Reads one element, or finds it. An id that is already registered returns that element as it
    // is, and the members given here are ignored. An id that belongs to a property or container
    // gives null, as do a missing id and an unknown class name.
    int id = toId(o.value(kOid));
    if (id == 0)
        return nullptr;
    if (NewDocumentElement *existing = registered(context, id))
        return existing->kind() == KindOwner ? existing : nullptr;
    const QString type = o.value(kType).toString();
    // Reached only when the id is not registered yet, so this refers to an element further on in
    // the input. The placeholder carries the id until resolvePlaceholders puts the real element in
    // its place.
    if (type.startsWith(kRefPrefix))
        return new NewDeReplacer(id);
    NewDocumentElement *e = createByTypeName(type);
    if (!e)
        return nullptr;
    if (e->kind() != KindOwner) {
        delete e;
        return nullptr;
    }
    return readOwnedInto(e, o, context, second);
}

template <class Value>
NewDocumentElement *NewDeUtil::readElement(const Value &value, SerializeContext *context, int kind, bool second,
                                           NewDocumentElement *like)
{
    if (kind == KindOwner)
        return readOwner(value.toObject(), context, second);
    if (!isContainerKind(kind))
        return nullptr;

    NewDeContainer *container = nullptr;
    // An empty container made from the box's present one has its name and owner. The owner is what
    // noteMissingTarget notes, and the name appears in the error messages; a generic container has
    // neither.
    if (like && like->kind() == kind)
        container = static_cast<NewDeContainer *>(like)->createEmpty(like->name(), like->owner());
    else
        container = createGenericContainer(kind, QString(), nullptr);
    container->setUtil(this);

    if (kind == KindOwnerList || kind == KindDependRefList || kind == KindReferenceList) {
        auto *list = static_cast<NewDeListBase *>(container);
        const auto array = value.toArray();
        for (const Value &item : array) {
            const auto object = item.toObject();
            // Must be asked before readOwner, which registers a new element. Afterwards an element
            // read here for the first time would look the same as one read earlier.
            const bool known = registered(context, toId(object.value(kOid))) != nullptr;
            NewDocumentElement *x = readOwner(object, context, second);
            if (!x)
                continue; // a null, malformed or id-less item is skipped
            auto *element = static_cast<NewDeOwner *>(x);
            // An element of another class than the list holds is left out; a placeholder is
            // checked once it is resolved.
            if (x->kind() == KindOwner && !container->accepts(element)) {
                context->addReadError(QStringLiteral("element %1 of class %2 does not fit \"%3\"")
                                          .arg(x->oid())
                                          .arg(x->typeName(), container->name()));
                continue;
            }
            if (kind == KindOwnerList) {
                // An element already held elsewhere, or one that contains this list, cannot be
                // owned here too.
                if (x->kind() == KindOwner && (x->owner() || m_reading.contains(x))) {
                    context->addReadError(QStringLiteral("element %1 is owned twice").arg(x->oid()));
                    continue;
                }
                static_cast<NewDeOwnerListBase *>(list)->insert(element, list->count());
            } else {
                static_cast<NewDeWeakListBase *>(list)->insert(element, list->count());
                if (!known && x->kind() == KindOwner)
                    noteInlineTarget(x, context, second);
            }
        }
        return container;
    }

    // Single references.
    auto *ref = static_cast<NewDeSingleRefBase *>(container);
    // Null is a plain reference without target. A dependent reference goes on instead, finds no id
    // in the null and is noted as missing its target.
    if (kind == KindReference && value.isNull())
        return container;
    const auto o = value.toObject();
    int id = toId(o.value(kOid));
    if (id == 0) {
        if (kind == KindDependRef)
            noteMissingTarget(container->owner(), context);
        return container;
    }
    // The order of the cases matters: a registered element is used whatever "type" says, and only
    // an unknown id is looked at as a placeholder or as an element written in full.
    if (NewDeOwner *existing = registeredOwner(context, id)) {
        if (ref->accepts(existing))
            ref->setTarget(existing);
        else if (kind == KindDependRef)
            noteMissingTarget(container->owner(), context); // a target of another class
    } else if (registered(context, id)) {
        if (kind == KindDependRef)
            noteMissingTarget(container->owner(), context); // the id of a property
    } else if (o.value(kType).toString().startsWith(kRefPrefix)) {
        ref->setTarget(new NewDeReplacer(id));
    } else if (NewDocumentElement *e = createByTypeName(o.value(kType).toString())) {
        if (e->kind() != KindOwner) {
            delete e;
        } else {
            auto *target = static_cast<NewDeOwner *>(readOwnedInto(e, o, context, second));
            noteInlineTarget(target, context, second);
            if (ref->accepts(target))
                ref->setTarget(target);
            else
                context->addReadError(QStringLiteral("element %1 of class %2 does not fit \"%3\"")
                                          .arg(id)
                                          .arg(target->typeName(), container->name()));
        }
    }
    return container;
}

// Fills a newly created element from its object and registers it. A member that is missing leaves
// the property or owned element as the class created it, so input with fewer members than the
// class still gives a whole element. Boxes that hold containers get a fresh container read from
// the input.
template <class Object>
NewDocumentElement *NewDeUtil::readOwnedInto(NewDocumentElement *e, const Object &o, SerializeContext *context,
                                             bool second)
{
    auto *owner = static_cast<NewDeOwner *>(e);
    e->setUtil(this);
    // Registered before its members are read, so that a reference to this element from inside it
    // finds it at once.
    context->registerObject(toId(o.value(kOid)), e);
    // The stack of elements whose members are being read. They have no owner yet, so the owner
    // test alone would let one be put inside itself; looking here as well refuses it. The entry is
    // taken off at the end of the method, and leaving the method earlier would upset the stack.
    m_reading.append(e);
    for (NewDeProp *p : owner->propertyList) {
        if (p->isPersistent())
            readProperty(p, o.value(p->name()));
    }
    const auto boxes = owner->boxList;
    for (NewDeBox *b : boxes) {
        if (!b->persistent)
            continue;
        const auto v = o.value(b->key);
        NewDocumentElement *content = nullptr;
        if (b->kind == KindOwner) {
            content = readElement(v, context, KindOwner, second, nullptr);
            // A missing or unusable owned element keeps the box's default content.
            if (!content)
                continue;
            // An element is taken only if nothing owns it and it is not one of those being read.
            // Otherwise the box keeps what it had and the error is recorded. Placeholders pass
            // here and are tested when they are resolved.
            if (content->kind() == KindOwner && (content->owner() || m_reading.contains(content))) {
                context->addReadError(QStringLiteral("element %1 is owned twice").arg(content->oid()));
                continue;
            }
            if (content->kind() == KindOwner && !fitsBox(b, content)) {
                context->addReadError(QStringLiteral("element %1 of class %2 does not fit \"%3\"")
                                          .arg(content->oid())
                                          .arg(content->typeName(), b->key));
                continue;
            }
        } else if (isContainerKind(b->kind)) {
            content = readElement(v, context, b->kind, second, b->content);
        }
        if (!content)
            continue;
        b->setContent(content);
        content->setName(b->key);
    }
    m_reading.removeLast();
    return e;
}

// The template's body is in this file alone, so the two value types that other sources may use are
// instantiated here.
template NewDocumentElement *NewDeUtil::readElement(const QJsonValue &, SerializeContext *, int, bool,
                                                    NewDocumentElement *);
template NewDocumentElement *NewDeUtil::readElement(const JsonView &, SerializeContext *, int, bool,
                                                    NewDocumentElement *);

// --- placeholders ------------------------------------------------------------------------

void NewDeUtil::resolvePlaceholders(NewDocumentElement *e, SerializeContext *context)
{
    // Deals with the boxes of this one element and does not go down into what they hold.
    // resolveAll reaches the others by calling this for each registered id.
    if (!e || e->kind() != KindOwner)
        return;
    auto *owner = static_cast<NewDeOwner *>(e);
    // A copy of the list is walked, since new content is put into the boxes on the way.
    const auto boxes = owner->boxList;
    for (NewDeBox *b : boxes) {
        NewDocumentElement *content = b->content;
        if (!content)
            continue;
        switch (content->kind()) {
        case KindPlaceholder: {
            NewDeOwner *t = registeredOwner(context, content->oid());
            // The element must be free, must not hold this one, and must be of the class the box
            // names. If two boxes ask for the same element, the first one gets it and the second
            // takes the error path.
            if (t && !t->owner() && !isAncestorOrSelf(t, owner) && fitsBox(b, t)) {
                b->setContent(t);
                t->setName(b->key);
                break;
            }
            // The owned element is missing: the tree is incomplete. The box gets a fresh
            // default so that nothing holds a placeholder.
            context->addReadError(QStringLiteral("owned element %1 not found").arg(content->oid()));
            if (NewDocumentElement *d = createByTypeName(b->elementTypeName)) {
                if (d->kind() == KindOwner && fitsBox(b, d)) {
                    d->setUtil(owner->util());
                    b->setContent(d);
                    d->setName(b->key);
                } else {
                    delete d;
                }
            }
            break;
        }
        case KindOwnerList:
        case KindDependRefList:
        case KindReferenceList:
            resolveListPlaceholders(static_cast<NewDeListBase *>(content), owner, context);
            break;
        case KindDependRef:
        case KindReference: {
            auto *ref = static_cast<NewDeSingleRefBase *>(content);
            NewDeOwner *placeholder = ref->target();
            if (!placeholder || placeholder->kind() != KindPlaceholder)
                break;
            NewDeOwner *t = registeredOwner(context, placeholder->oid());
            // A target of the wrong class counts as missing. A plain reference then becomes empty
            // without an error, while for a dependent one the owner is noted for removal.
            if (t && !ref->accepts(t))
                t = nullptr;
            if (!t && content->kind() == KindDependRef)
                noteMissingTarget(owner, context);
            // The reference is moved off the placeholder before that is deleted, so it does not
            // point at freed memory in between.
            ref->setTarget(t);
            delete placeholder;
            break;
        }
        default:
            break;
        }
    }
}

// Ends a read, and the three steps need this order. Placeholders are replaced first, which gives
// owned elements their owners. Elements whose dependent references found nothing are dropped next.
// Only then can a missing owner be held against an element that was read in place of a reference.
void NewDeUtil::resolveAll(SerializeContext *context)
{
    // The list of ids is a separate vector that this method deletes. Working from it keeps the
    // loop steady while resolving removes placeholders from the context.
    QVector<int> *ids = context->ids();
    for (int id : *ids)
        resolvePlaceholders(registered(context, id), context);
    delete ids;
    dropIncomplete(context);
    // An element written in full where a reference stood, and taken by no owner since, would
    // be held by nothing: the next save would write a reference to it alone and lose it.
    for (int id : qAsConst(context->inlineTargetIds)) {
        NewDeOwner *e = registeredOwner(context, id);
        if (e && !e->owner())
            context->addReadError(QStringLiteral("element %1 is referred to but held by nothing").arg(id));
    }
    // Emptied so that a later read with the same context does not check the ids of this one again.
    context->inlineTargetIds.clear();
}

// Removes the elements noted by noteMissingTarget, and with them whatever their removal takes
// along, then clears the context of those that no longer exist.
void NewDeUtil::dropIncomplete(SerializeContext *context)
{
    if (context->incompleteIds.isEmpty())
        return;
    // The removals reach elements through references and owners, not through the context: every
    // registered element is watched, so that the context forgets those that go.
    QVector<QPair<int, QPointer<NewDeOwner>>> watched;
    QScopedPointer<QVector<int>> ids(context->ids());
    for (int id : qAsConst(*ids)) {
        if (NewDeOwner *e = registeredOwner(context, id))
            watched.append({id, e});
    }
    // All are looked up before the first removal, because one removal can delete another element
    // of the list. Its pointer becomes null then and the loop below skips it.
    QVector<QPointer<NewDeOwner>> incomplete;
    for (int id : qAsConst(context->incompleteIds))
        incomplete.append(registeredOwner(context, id));
    context->incompleteIds.clear();
    // Nobody has heard of what is dropped here.
    const ChangeListener keep = listener;
    // The listener is set aside so that the removals go unreported, and put back right after the
    // loop.
    listener = nullptr;
    for (const QPointer<NewDeOwner> &e : qAsConst(incomplete)) {
        if (e)
            e->removeOnce();
    }
    listener = keep;
    for (const auto &w : qAsConst(watched)) {
        if (!w.second)
            context->removeObj(context->objectOf(w.first));
    }
}

}}} // namespace com::vorlen::doc
