#include "panels/ndeuielement.h"

#include "shell/ui/helpers.h"
#include "docmodel/framework/newdecontainers.h"
#include "docmodel/framework/newdeowner.h"

#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <QVarLengthArray>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <typeinfo>

namespace com { namespace vorlen { namespace ui {

using ::com::vorlen::doc::KindDependRefList;
using ::com::vorlen::doc::KindOwner;
using ::com::vorlen::doc::KindOwnerList;
using ::com::vorlen::doc::KindReferenceList;
using ::com::vorlen::doc::NewDeBox;
using ::com::vorlen::doc::NewDeListBase;
using ::com::vorlen::doc::NewDeOwner;
using ::com::vorlen::doc::NewDeOwnerListBase;
using ::com::vorlen::doc::NewDeProp;

namespace {

// The provider's list, owned here; an absent list counts as empty.
std::unique_ptr<NdeuiElements> provided(const NdeuiElementsProvider &provider)
{
    std::unique_ptr<NdeuiElements> list(provider());
    if (!list)
        list.reset(new NdeuiElements);
    return list;
}

// The window's provided elements: those taken for the build under way, or the provider's now.
class Provided {
public:
    explicit Provided(NdeuiWindow *w)
    {
        m_list = w->elementsOfBuild();
        if (!m_list) {
            m_own = provided(w->elementsProvider);
            m_list = m_own.get();
        }
    }
    const NdeuiElements &list() const { return *m_list; }

private:
    std::unique_ptr<NdeuiElements> m_own;
    const NdeuiElements *m_list;
};

// Set by a lookup that went through an owner list by index: its result then depends on the
// list's length, not only on the class of the element the root is bound to.
bool listStepTaken = false;

} // namespace

// --- NdeuiElement ------------------------------------------------------------------------

NdeuiElement::NdeuiElement() = default;
NdeuiElement::~NdeuiElement() = default;

void NdeuiElement::addChild(const QString &childKey, NdeuiElement *child)
{
    child->key = childKey;
    child->parent = this;
    child->index = children.size();
    children.append(child);
}

void NdeuiElement::moveTo(int x, int y)
{
    if (widget)
        widget->setGeometry(x, y, totalWidth, totalHeight);
}

NewDocumentElement *NdeuiElement::boundObject()
{
    if (binding)
        return binding;
    if (!parent)
        return nullptr;
    NewDocumentElement *object = parent->boundObject();
    if (!object)
        return nullptr;
    switch (object->kind()) {
    case KindOwner: {
        auto *owner = dynamic_cast<NewDeOwner *>(object);
        if (!owner)
            return nullptr;
        if (NewDeBox *box = owner->boxOf(key)) {
            if (box->content)
                return box->content;
        }
        for (NewDeProp *property : owner->propertyList) {
            if (property->name() == key)
                return property;
        }
        return nullptr;
    }
    case KindOwnerList: {
        listStepTaken = true;
        auto *list = dynamic_cast<NewDeOwnerListBase *>(object);
        if (!list || index < 0 || index >= list->count())
            return nullptr;
        return list->items->at(index);
    }
    default:
        return nullptr;
    }
}

int NdeuiElement::itemCount(const QString &)
{
    NdeuiWindow *w = window();
    if (!w || !w->elementsProvider)
        return listSize();
    int longest = 0;
    const Provided elements(w);
    for (NewDocumentElement *e : elements.list()) {
        w->binding = e;
        longest = std::max(longest, listSize());
    }
    return longest;
}

int NdeuiElement::listSize()
{
    NewDocumentElement *object = boundObject();
    if (!object)
        return 0;
    const int kind = object->kind();
    if (kind != KindOwnerList && kind != KindDependRefList && kind != KindReferenceList)
        return 0;
    auto *list = dynamic_cast<NewDeListBase *>(object);
    return list ? list->count() : 0;
}

bool NdeuiElement::isSubtreeBound() { return boundObject() != nullptr; }

bool NdeuiElement::isBound()
{
    NdeuiWindow *w = window();
    if (!w || !w->elementsProvider)
        return isSubtreeBound();
    // Elements of one class bind a node alike unless the lookup counts on a list's length: a
    // class that failed once is passed over, and a selection of ten thousand notes costs a few
    // lookups a row. The root ends bound as the walk over every element leaves it.
    const Provided elements(w);
    const NdeuiElements &list = elements.list();
    const NdeuiWindow::ElementClasses *classes = w->elementsOfBuild() ? &w->classesOfBuild() : nullptr;
    if (classes && !classes->nulls) {
        // The walk below tries each class's first element in turn and passes over the rest of a
        // class that failed: those first elements alone, unless a lookup counts on a list's
        // length (then the whole walk, from the start). The walk itself visited every element
        // for each row that only a later class binds.
        bool byClass = true;
        for (int at : classes->firsts) {
            w->binding = list.at(at);
            listStepTaken = false;
            if (isSubtreeBound())
                return true;
            if (listStepTaken) {
                byClass = false;
                break;
            }
        }
        if (byClass) {
            if (!list.isEmpty())
                w->binding = list.last();
            return false;
        }
    }
    QVarLengthArray<const std::type_info *, 8> unbound;
    for (int i = 0; i < list.size(); ++i) {
        NewDocumentElement *e = list.at(i);
        const std::type_info *type = classes ? classes->types.at(i) : e ? &typeid(*e) : nullptr;
        if (type && std::find(unbound.begin(), unbound.end(), type) != unbound.end())
            continue;
        w->binding = e;
        listStepTaken = false;
        if (isSubtreeBound())
            return true;
        if (type && !listStepTaken) {
            unbound.append(type);
            // every class failed: the rest would all be passed over
            if (classes && !classes->nulls && unbound.size() == classes->distinct)
                break;
        }
    }
    if (!list.isEmpty())
        w->binding = list.last();
    return false;
}

NdeuiElement *NdeuiElement::root()
{
    NdeuiElement *node = this;
    while (node->parent)
        node = node->parent;
    return node;
}

void NdeuiElement::setWidgetVisible(bool visible)
{
    if (widget)
        widget->setVisible(visible);
}

void NdeuiElement::setShown(bool flag) { shown = flag; }

void NdeuiElement::setShownRecursive(bool flag)
{
    shown = flag;
    setWidgetVisible(flag);
    for (NdeuiElement *child : children)
        child->setShownRecursive(flag);
}

NdeuiWindow *NdeuiElement::window() { return qobject_cast<NdeuiWindow *>(root()); }

void NdeuiElement::forEachBound(const std::function<void(NewDocumentElement *)> &write)
{
    NdeuiWindow *w = window();
    if (w && w->elementsProvider) {
        const Provided elements(w);
        for (NewDocumentElement *e : elements.list()) {
            w->binding = e;
            if (NewDocumentElement *bound = boundObject())
                write(bound);
        }
        return;
    }
    if (NewDocumentElement *bound = boundObject())
        write(bound);
}

// --- grid --------------------------------------------------------------------------------

void gridLayout(NdeuiElement *node)
{
    const bool rows = node->direction == 1;
    if (!rows && node->direction != 2) {
        node->totalWidth = 0;
        node->totalHeight = 0;
        return;
    }
    // One walk for both directions: "along" is the way a line fills (x for rows, y for
    // columns), "across" the way lines follow one another.
    const int alongStart = rows ? node->marginLeft : node->marginTop;
    const int alongEndMargin = rows ? node->marginRight : node->marginBottom;
    const int alongGap = rows ? node->spacingH : node->spacingV;
    const int acrossEndMargin = rows ? node->marginBottom : node->marginRight;
    const int acrossGap = rows ? node->spacingV : node->spacingH;
    int along = 0;
    int across = rows ? node->marginTop : node->marginLeft;
    int count = 0;
    int thickest = 0;
    int farthest = 0;
    bool first = true;
    for (NdeuiElement *child : node->children) {
        if (!child->shown)
            continue;
        if (count == node->perLine) {
            count = 0;
            along = alongStart;
            across += acrossGap + thickest;
        } else {
            along = first ? alongStart : along + alongGap;
        }
        first = false;
        if (rows)
            child->moveTo(along, across);
        else
            child->moveTo(across, along);
        along += rows ? child->totalWidth : child->totalHeight;
        ++count;
        // Over every child so far, not per line: a thick first line spaces all later ones.
        thickest = std::max(thickest, rows ? child->totalHeight : child->totalWidth);
        farthest = std::max(farthest, along);
    }
    const int alongTotal = farthest + alongEndMargin;
    const int acrossTotal = across + thickest + acrossEndMargin;
    node->totalWidth = rows ? alongTotal : acrossTotal;
    node->totalHeight = rows ? acrossTotal : alongTotal;
}

// --- NdeuiFrame --------------------------------------------------------------------------

NdeuiFrame::NdeuiFrame() = default;
NdeuiFrame::~NdeuiFrame() = default;

void NdeuiFrame::createWidget() { widget = new QFrame(parent ? parent->widget : nullptr); }

void NdeuiFrame::layout() { gridLayout(this); }

// --- clock -------------------------------------------------------------------------------

std::function<qint64()> &NdeuiClock::now()
{
    static std::function<qint64()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return clock;
}

std::function<void(std::function<void()>, int)> &NdeuiClock::postDelayed()
{
    static std::function<void(std::function<void()>, int)> post;
    return post;
}

void NdeuiClock::restore()
{
    now() = [] { return QDateTime::currentMSecsSinceEpoch(); };
    postDelayed() = nullptr;
}

// --- NdeuiWindow -------------------------------------------------------------------------

NdeuiWindow::NdeuiWindow() : lastChangeTime(nowSeconds()) {}

NdeuiWindow::~NdeuiWindow()
{
    for (NdeuiElement *child : children)
        destroyTree(child);
    children.clear();
}

quint32 NdeuiWindow::nowSeconds() { return quint32(NdeuiClock::now()() / 1000); }

void NdeuiWindow::layout() { gridLayout(this); }

void NdeuiWindow::notifyChanged()
{
    if (changeCallback)
        changeCallback();
    lastChangeTime = nowSeconds();
    recentlyChanged = true;
}

void NdeuiWindow::setElementsProvider(NdeuiElementsProvider provider)
{
    elementsProvider = std::move(provider);
    rebuild();
}

void NdeuiWindow::setSelectCallback(std::function<void(NewDocumentElement *)> callback)
{
    selectCallback = std::move(callback);
}

void NdeuiWindow::select(NewDocumentElement *element)
{
    if (selectCallback)
        selectCallback(element);
}

void NdeuiWindow::forEachElement(const std::function<void(NewDocumentElement *)> &function)
{
    if (!elementsProvider)
        return;
    const std::unique_ptr<NdeuiElements> list = provided(elementsProvider);
    for (NewDocumentElement *e : *list) {
        binding = e;
        function(e);
    }
}

void NdeuiWindow::build(NdeuiElement *node)
{
    node->updating = true;
    node->createWidget();
    node->init();
    for (NdeuiElement *child : node->children) {
        build(child);
        child->setWidgetVisible(child->shown);
    }
    node->layout();
    node->updating = false;
    if (!node->children.isEmpty()) {
        node->shown = std::any_of(node->children.begin(), node->children.end(),
                                  [](NdeuiElement *child) { return child->shown; });
    } else {
        node->shown = node->isBound();
    }
}

void NdeuiWindow::rebuild()
{
    if (m_rowSlotDepth > 0) {
        m_rebuildDeferred = true;
        return;
    }
    if (recentlyChanged && quint32(nowSeconds() - lastChangeTime) <= 2) {
        // The user is editing here: keep the rows under the mouse, but do not lose the request;
        // it is taken up once the quiet time is over.
        m_rebuildWaiting = true;
        scheduleHeldRebuild();
        return;
    }
    m_rebuildWaiting = false;
    recentlyChanged = false;
    for (NdeuiElement *child : children)
        destroyTree(child);
    children.clear();
    const bool outermost = !m_buildElements;
    if (outermost && elementsProvider)
        m_buildElements = provided(elementsProvider);
    build(this);
    if (outermost) {
        m_buildElements.reset();
        m_buildClasses.reset();
    }
    if (totalWidth <= 0)
        totalWidth = 100;
    if (widget)
        widget->resize(totalWidth, totalHeight);
    emit rebuilt();
}

const NdeuiWindow::ElementClasses &NdeuiWindow::classesOfBuild()
{
    if (!m_buildClasses) {
        m_buildClasses = std::make_unique<ElementClasses>();
        ElementClasses &c = *m_buildClasses;
        const NdeuiElements empty;
        const NdeuiElements &list = m_buildElements ? *m_buildElements : empty;
        c.types.reserve(list.size());
        QVarLengthArray<const std::type_info *, 8> seen;
        for (int i = 0; i < list.size(); ++i) {
            NewDocumentElement *e = list.at(i);
            const std::type_info *type = e ? &typeid(*e) : nullptr;
            c.types.append(type);
            c.nulls = c.nulls || !type;
            if (type && std::find(seen.begin(), seen.end(), type) == seen.end()) {
                seen.append(type);
                c.firsts.append(i);
            }
        }
        c.distinct = seen.size();
    }
    return *m_buildClasses;
}

void NdeuiWindow::scheduleHeldRebuild()
{
    if (m_heldRebuildPosted)
        return;
    m_heldRebuildPosted = true;
    // The throttle lets a rebuild through once the whole-second clock is 3 past the edit.
    const qint64 due = (qint64(lastChangeTime) + 3) * 1000;
    const int delay = int(qBound<qint64>(0, due - NdeuiClock::now()(), 3000));
    QPointer<NdeuiWindow> self(this);
    auto takeUp = [self] {
        if (!self)
            return;
        self->m_heldRebuildPosted = false;
        if (self->m_rebuildWaiting)
            self->rebuild();
    };
    if (NdeuiClock::postDelayed())
        NdeuiClock::postDelayed()(takeUp, delay);
    else
        QTimer::singleShot(delay, this, takeUp); // goes with the window
}

void NdeuiWindow::destroyTree(NdeuiElement *node)
{
    for (NdeuiElement *child : node->children)
        destroyTree(child);
    node->children.clear();
    delete node->widget;
    node->widget = nullptr;
    delete node;
}

void NdeuiWindow::enterRowSlot() { ++m_rowSlotDepth; }

void NdeuiWindow::leaveRowSlot()
{
    if (--m_rowSlotDepth > 0 || !m_rebuildDeferred)
        return;
    m_rebuildDeferred = false;
    // Posted, not run here: the row's editor is still inside its own signal.
    QPointer<NdeuiWindow> self(this);
    postToMainWindow([self] {
        if (self)
            self->rebuild();
    });
}

NdeuiRowSlotGuard::NdeuiRowSlotGuard(NdeuiElement *row) : m_window(row->window())
{
    if (m_window)
        m_window->enterRowSlot();
}

NdeuiRowSlotGuard::~NdeuiRowSlotGuard()
{
    if (m_window)
        m_window->leaveRowSlot();
}

}}} // namespace com::vorlen::ui
