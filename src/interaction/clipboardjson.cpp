#include "interaction/clipboardjson.h"

#include "canvas/geometry/selection.h"
#include "docmodel/diagram/singledocutil.h"
#include "docmodel/framework/newdecontainers.h"
#include "docmodel/framework/newdeowner.h"
#include "shell/ui/numeric.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::doc::KindOwner;
using ::com::vorlen::doc::NewDeBox;
using ::com::vorlen::doc::NewDeOwner;
using ::com::vorlen::doc::NewDocumentElement;
using ::com::vorlen::serialize::DocumentElement;
using ::com::vorlen::utils::clampToInt;

const QString clipboardMimeType = QStringLiteral("pinwell-objs");

namespace {

const QString kOid = QStringLiteral("oid");
const QString kType = QStringLiteral("type");
const QString kRefPrefix = QStringLiteral("ref-");

bool isSelectedRef(const GraphicElement *e) { return e && e->selected(); }

// Markup is a language whose line breaks are LF: a note that a placement shows as markup keeps
// its text as it is.
bool showsMarkup(const Note *note)
{
    const auto refs = note->noteRefList()->list();
    return std::any_of(refs.cbegin(), refs.cend(),
                       [](const NoteRef *r) { return r && r->textMode() == int(TextMode::OX_TEXT); });
}

bool linkRefBetweenSelected(const LinkRef *r) { return r && isSelectedRef(r->fromNoteRef()) && isSelectedRef(r->toNoteRef()); }

// The classes our copy writes, with the keys and kinds of their element members: the only
// members of an entry that the reader turns into elements.
struct Member {
    QString key;
    int kind;
};
const QHash<QString, QVector<Member>> &copiedClasses()
{
    static const QHash<QString, QVector<Member>> classes = [] {
        QHash<QString, QVector<Member>> table;
        SingleDocUtil *util = SingleDocUtil::instance();
        for (const char *name : {"NoteRef", "ShapeRef", "Note", "Shape", "Link", "LinkRef", "Annotation", "Container"}) {
            NewDocumentElement *prototype = util->createByTypeName(QString::fromLatin1(name));
            QVector<Member> members;
            if (prototype && prototype->kind() == KindOwner) {
                for (NewDeBox *b : static_cast<NewDeOwner *>(prototype)->boxList) {
                    if (b->persistent)
                        members.append({b->key, b->kind});
                }
            }
            table.insert(QString::fromLatin1(name), members);
            ::com::vorlen::doc::disposeElement(prototype);
        }
        return table;
    }();
    return classes;
}

bool isListKind(int kind)
{
    using namespace ::com::vorlen::doc;
    return kind == KindOwnerList || kind == KindReferenceList || kind == KindDependRefList;
}

// The id the reader takes from a value (0 for none).
int idOf(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    return d >= 1.0 && d <= double(::com::vorlen::serialize::SerializeContext::MaxReadableId) ? int(d) : 0;
}

// A walk over a document's element objects before anything is read: every element is of a
// copied class and written in full once; references name copied classes.
class Screening {
public:
    bool element(const QJsonObject &o)
    {
        const auto members = copiedClasses().constFind(o.value(kType).toString());
        if (members == copiedClasses().cend())
            return false;
        const int id = idOf(o.value(kOid));
        if (id == 0 || m_written.contains(id))
            return false;
        m_written.insert(id);
        for (const Member &m : *members) {
            const QJsonValue v = o.value(m.key);
            if (!isListKind(m.kind)) {
                if (!value(v))
                    return false;
                continue;
            }
            const QJsonArray items = v.toArray();
            for (const QJsonValue &item : items) {
                if (!value(item))
                    return false;
            }
        }
        return true;
    }

private:
    bool value(const QJsonValue &v)
    {
        // what is no object is passed over by the reader
        if (!v.isObject())
            return true;
        const QJsonObject o = v.toObject();
        const QString type = o.value(kType).toString();
        if (type.startsWith(kRefPrefix))
            return copiedClasses().contains(type.mid(kRefPrefix.size()));
        if (type.isEmpty())
            return idOf(o.value(kOid)) == 0; // an empty reference
        return element(o);
    }

    QSet<int> m_written;
};

const QStringList &readEntryTypes()
{
    static const QStringList types{QStringLiteral("NoteRef"), QStringLiteral("ShapeRef"), QStringLiteral("LinkRef")};
    return types;
}

// Whether a top-level entry is one the paste reads (true), passes over (false, with `ok`), or
// makes the paste refuse (false, `ok` cleared).
bool readsEntry(const QJsonValue &entry, bool *ok)
{
    *ok = entry.isObject();
    const QString type = entry.toObject().value(kType).toString();
    if (readEntryTypes().contains(type))
        return true;
    // the holder that closes our copy, and references to what was written before
    if (type == QLatin1String("SingleDoc"))
        return false;
    if (!type.startsWith(kRefPrefix) || !copiedClasses().contains(type.mid(kRefPrefix.size())))
        *ok = false;
    return false;
}

} // namespace

bool isCopyable(DocumentElement *d)
{
    auto *e = dynamic_cast<SingleDocDocumentElement *>(d);
    if (!e)
        return true;
    switch (e->typeCode()) {
    case TypeNoteRef:
    case TypeShapeRef:
        return static_cast<GraphicElement *>(e)->selected();
    case TypeNote: {
        const auto refs = static_cast<Note *>(e)->noteRefList()->list();
        return std::any_of(refs.cbegin(), refs.cend(), isSelectedRef);
    }
    case TypeShape: {
        const auto refs = static_cast<Shape *>(e)->shapeRefList()->list();
        return std::any_of(refs.cbegin(), refs.cend(), isSelectedRef);
    }
    case TypeLink: {
        const auto refs = static_cast<Link *>(e)->linkRefList()->list();
        return std::any_of(refs.cbegin(), refs.cend(), linkRefBetweenSelected);
    }
    case TypeLinkRef:
        return linkRefBetweenSelected(static_cast<LinkRef *>(e));
    case TypeAnnotation:
        return isSelectedRef(static_cast<Annotation *>(e)->annotationNoteRef());
    default:
        return true;
    }
}

QJsonObject selectionToJson(QString *plainText)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    SingleDoc *doc = SingleDocUtil::currentDocument();
    ::com::vorlen::serialize::SerializeContext context;
    context.setFilter(&isCopyable);
    QJsonArray list;
    QStringList texts;
    const QVector<GraphicElement *> selected = doc->selectedRefList()->list();
    for (GraphicElement *e : selected) {
        if (!e)
            continue;
        if (e->typeCode() == TypeNoteRef) {
            list.append(util->elementToJsonFiltered(e, &context));
            const Note *note = static_cast<NoteRef *>(e)->note();
            texts << (note ? note->text() : QString());
        } else if (e->typeCode() == TypeShapeRef) {
            list.append(util->elementToJsonFiltered(e, &context));
            const Shape *shape = static_cast<ShapeRef *>(e)->shape();
            texts << (shape ? shape->notation() : QString());
        }
    }
    const QSet<const GraphicElement *> chosen(selected.cbegin(), selected.cend());
    for (LinkRef *r : doc->linkRefList()->list()) {
        if (r && chosen.contains(r->fromNoteRef()) && chosen.contains(r->toNoteRef()))
            list.append(util->elementToJsonFiltered(r, &context));
    }
    // the holders met on the way; what writing them meets in turn stays out
    const QList<DocumentElement *> holders = context.unwrittenList;
    for (DocumentElement *h : holders)
        list.append(util->elementToJsonFiltered(static_cast<NewDocumentElement *>(h), &context));
    if (plainText)
        *plainText = texts.join(QStringLiteral("\r\n"));
    return QJsonObject{{QStringLiteral("jolist"), list}};
}

QString crlfLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    text.replace(QStringLiteral("\r"), QStringLiteral("\r\n"));
    return text;
}

PastedElements::PastedElements() = default;

PastedElements::~PastedElements()
{
    if (m_attached)
        return;
    // what was read never reached the document: nobody hears of its going
    SingleDocUtil *util = SingleDocUtil::instance();
    const auto listener = util->listener;
    util->listener = nullptr;
    util->discardElements(&context);
    util->listener = listener;
}

void PastedElements::attach()
{
    if (m_attached)
        return;
    m_attached = true;
    SingleDocUtil::instance()->mergeContext(SingleDocUtil::currentDocument(), &context);
}

void PastedElements::place(qint64 dx, qint64 dy)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    for (SingleDocDocumentElement *e : elementsInIdOrder()) {
        const int code = e->typeCode();
        if (code == TypeNoteRef) {
            Note *note = static_cast<NoteRef *>(e)->note();
            if (note && !showsMarkup(note))
                note->modifyText(crlfLineBreaks(note->text()));
        }
        if (code == TypeNoteRef || code == TypeShapeRef) {
            auto *node = static_cast<GeNode *>(e);
            if (const Rect *b = node->bound())
                node->modifyBound(new Rect(clampToInt(b->left + dx), clampToInt(b->top + dy), b->width, b->height));
            // groups are not pasted: a copy belongs to none
            node->modifyGrouped(false);
            ::com::vorlen::utils::selectElement(node);
        }
        if (isKindOf(code, TypeGraphicElement))
            util->createZOrderRef(nullptr, static_cast<GraphicElement *>(e));
    }
}

QVector<SingleDocDocumentElement *> PastedElements::elementsInIdOrder() const
{
    QVector<SingleDocDocumentElement *> elements;
    QScopedPointer<QVector<int>> ids(context.ids());
    for (int id : qAsConst(*ids)) {
        if (auto *e = dynamic_cast<SingleDocDocumentElement *>(context.objectOf(id)))
            elements.append(e);
    }
    return elements;
}

std::unique_ptr<PastedElements> readPastedElements(const QJsonObject &document)
{
    const QJsonArray jolist = document.value(QStringLiteral("jolist")).toArray();
    // first the whole document, before anything is made of it
    Screening screening;
    for (const QJsonValue &entry : jolist) {
        bool ok = true;
        if (readsEntry(entry, &ok) ? !screening.element(entry.toObject()) : !ok)
            return nullptr;
    }

    auto pasted = std::make_unique<PastedElements>();
    SingleDocUtil *util = SingleDocUtil::instance();
    for (const QJsonValue &entry : jolist) {
        bool ok = true;
        if (!readsEntry(entry, &ok))
            continue;
        const QString type = entry.toObject().value(kType).toString();
        NewDocumentElement *e = util->jsonToOwnedElement2(entry, &pasted->context);
        if (!e || e->typeName() != type)
            return nullptr;
        if (type != QLatin1String("LinkRef"))
            pasted->placements.append(static_cast<GeNode *>(e));
    }
    if (pasted->context.hasReadErrors())
        return nullptr;
    // references among what was read; a content, a link end or an annotated node that is not
    // there leaves its holder incomplete, and the paste with it
    QScopedPointer<QVector<int>> ids(pasted->context.ids());
    for (int id : qAsConst(*ids))
        util->resolvePlaceholders(static_cast<NewDocumentElement *>(pasted->context.objectOf(id)), &pasted->context);
    if (pasted->context.hasReadErrors() || !pasted->context.incompleteIds.isEmpty())
        return nullptr;
    // a markup container met only through a placement that sits in it: its note was not copied,
    // so the placement sits in no container
    QVector<Container *> loose;
    for (SingleDocDocumentElement *e : pasted->elementsInIdOrder()) {
        if (e->typeCode() == TypeContainer && !e->owner())
            loose.append(static_cast<Container *>(e));
    }
    for (Container *c : qAsConst(loose)) {
        for (SingleDocDocumentElement *e : pasted->elementsInIdOrder()) {
            if ((e->typeCode() == TypeNoteRef || e->typeCode() == TypeShapeRef) && static_cast<GeNode *>(e)->container() == c)
                static_cast<GeNode *>(e)->setContainer(nullptr);
        }
        c->setNode(nullptr);
        pasted->context.removeObj(c);
        ::com::vorlen::doc::disposeElement(c);
    }
    return pasted;
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
