// The property-editor tree: nodes that carry a key instead of a pointer to what they edit. Each
// node finds its object by looking its key up in the object bound to its parent, so one tree of
// keys edits whatever elements its window is handed. Groups (NdeuiFrame) lay their children out
// on a grid; rows (ndeuirows.h) hold a label and one editor; the root (NdeuiWindow) belongs to a
// host window and is bound either to one fixed object or to an elements provider.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <typeinfo>

#include <QWidget>

namespace com { namespace vorlen { namespace doc {
class NewDocumentElement;
}}} // namespace com::vorlen::doc

namespace com { namespace vorlen { namespace ui {

using ::com::vorlen::doc::NewDocumentElement;

class NdeuiWindow;

// Action codes a node may carry; only the push-button and colour rows run them.
enum NdeuiAction { NdeuiActionEdit = 1, NdeuiActionSelectOwner = 2, NdeuiActionCloseHost = 3 };

class NdeuiElement : public QObject {
    Q_OBJECT
public:
    NdeuiElement();
    ~NdeuiElement() override;

    // The node that holds this one; null for the root. (Hides QObject::parent: nodes are not
    // Qt children of each other, the tree owns them through `children`.)
    NdeuiElement *parent = nullptr;
    // The name under which the node binds inside its parent's bound object.
    QString key;
    // Position among the parent's children; binds list entries.
    int index = -1;
    QList<NdeuiElement *> children;
    bool shown = true;
    int editorWidth = 0;
    int editorHeight = 0;
    int totalWidth = 0;
    int totalHeight = 0;
    // 1 rows, 2 columns.
    int direction = 1;
    int perLine = 1;
    QString label;
    // 2 label left of the editor, 3 above it, anything else hides it.
    int labelPlacement = 1;
    int labelWidth = 70;
    int labelHeight = 20;
    int marginTop = 10;
    int marginLeft = 10;
    int marginRight = 10;
    int marginBottom = 10;
    int spacingH = 10;
    int spacingV = 10;
    QList<int> actions;
    // The group's frame or the row's editor; on the root, the host window. Watched, so that a
    // host destroyed before its tree leaves nothing to delete twice.
    QPointer<QWidget> widget;
    // Set while the node is built: editor signals raised by loading values write nothing.
    bool updating = false;
    // A fixed binding; only the root uses it.
    NewDocumentElement *binding = nullptr;

    virtual void addChild(const QString &key, NdeuiElement *child);
    virtual void init() {}
    virtual void moveTo(int x, int y);
    virtual void layout() {}
    virtual void createWidget() {}
    // The object this node edits, looked up anew on every call.
    virtual NewDocumentElement *boundObject();
    // The longest list this node binds over every provided element (key plays no part).
    virtual int itemCount(const QString &key);
    virtual int listSize();
    virtual bool isSubtreeBound();
    // With a provider: leaves the root bound to the first element for which this node binds.
    virtual bool isBound();
    virtual NdeuiElement *root();
    virtual void setWidgetVisible(bool visible);
    virtual void setShown(bool flag);
    virtual void setShownRecursive(bool flag);

    // The root as a window, or null when the tree has no window at its top.
    NdeuiWindow *window();
    // Runs `write` once per edited element for which this node binds (the root bound to it),
    // or once under the root's current binding when there is no provider.
    void forEachBound(const std::function<void(NewDocumentElement *bound)> &write);
};

// A group: a frame whose children sit on the grid of `layout`.
class NdeuiFrame : public NdeuiElement {
    Q_OBJECT
public:
    NdeuiFrame();
    ~NdeuiFrame() override;
    void createWidget() override;
    void layout() override;
};

using NdeuiElements = QVector<NewDocumentElement *>;
// Returns a newly allocated list that the caller deletes.
using NdeuiElementsProvider = std::function<NdeuiElements *()>;

// The clock of the rebuild throttle and the delayed call that picks up a rebuild it held back;
// tests replace both.
struct NdeuiClock {
    // Milliseconds since the epoch.
    static std::function<qint64()> &now();
    // Empty: the window's own single-shot timer.
    static std::function<void(std::function<void()>, int delayMs)> &postDelayed();
    // The real clock and the window's timer.
    static void restore();
};

class NdeuiWindow : public NdeuiElement {
    Q_OBJECT
public:
    NdeuiWindow();
    // Destroys the tree below; the host (`widget`) is not touched.
    ~NdeuiWindow() override;

    std::function<void()> changeCallback;
    NdeuiElementsProvider elementsProvider;
    std::function<void(NewDocumentElement *)> selectCallback;
    // Whole seconds since the epoch of the latest edit made through this window.
    quint32 lastChangeTime;
    bool recentlyChanged = false;

    void layout() override;

    virtual void notifyChanged();
    // Replaces the provider, then rebuilds.
    virtual void setElementsProvider(NdeuiElementsProvider provider);
    virtual void setSelectCallback(std::function<void(NewDocumentElement *)> callback);
    virtual void select(NewDocumentElement *element);
    // Binds the root to each provided element in turn and calls `function`; nothing without a
    // provider.
    virtual void forEachElement(const std::function<void(NewDocumentElement *)> &function);
    virtual void build(NdeuiElement *node);
    // Tears the tree down and builds it again. Within 2 whole seconds of the user's last edit
    // here the rows stay, and the request is taken up once that time is over.
    virtual void rebuild();
    virtual void destroyTree(NdeuiElement *node);

    // A row's slot brackets itself with these: a rebuild asked for meanwhile (by the change
    // callback, or from the colour dialog's nested event loop) would delete the row under its
    // own signal, so it is posted once the outermost slot has returned.
    void enterRowSlot();
    void leaveRowSlot();

    // While the tree is built: the provider's list, taken once at the start (building reads the
    // elements and changes none). Null otherwise.
    const NdeuiElements *elementsOfBuild() const { return m_buildElements.get(); }
    // The classes of those elements, in their order (null for a null element), with the number
    // of distinct ones and whether a null element is among them: learnt once per build, as a
    // large selection is read row after row. Only while the tree is built.
    struct ElementClasses {
        QVector<const std::type_info *> types;
        int distinct = 0;
        bool nulls = false;
        // where each class first comes in the list, in the list's order
        QVector<int> firsts;
    };
    const ElementClasses &classesOfBuild();

signals:
    // A rebuild went through, a held one taken up later as well: the tree has its new size.
    void rebuilt();

private:
    static quint32 nowSeconds();
    void scheduleHeldRebuild();

    int m_rowSlotDepth = 0;
    bool m_rebuildDeferred = false;
    bool m_rebuildWaiting = false;
    bool m_heldRebuildPosted = false;
    std::unique_ptr<NdeuiElements> m_buildElements;
    std::unique_ptr<ElementClasses> m_buildClasses;
};

// Brackets a row slot (see NdeuiWindow::enterRowSlot); tolerates a tree without a window.
class NdeuiRowSlotGuard {
public:
    explicit NdeuiRowSlotGuard(NdeuiElement *row);
    ~NdeuiRowSlotGuard();
    NdeuiRowSlotGuard(const NdeuiRowSlotGuard &) = delete;
    NdeuiRowSlotGuard &operator=(const NdeuiRowSlotGuard &) = delete;

private:
    QPointer<NdeuiWindow> m_window;
};

// The grid of groups and of the root: children placed in rows (direction 1) or columns
// (direction 2), `perLine` to a line; hidden children take no place.
void gridLayout(NdeuiElement *node);

}}} // namespace com::vorlen::ui
