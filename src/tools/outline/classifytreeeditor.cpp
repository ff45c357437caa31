/*
 * Shows the document's outline as a tree of folders and topics and turns the user's edits into
 * document changes. The document holds the truth: an edit changes it, commits, notes the element
 * to select in m_currentElement and calls rebuildOutline, which throws the rows away and makes
 * them anew. Rows carry ids and an address instead of being trusted as pointers, and elementAt and
 * entryAt turn them back into live objects or null. Steps that open a dialog check their objects
 * again afterwards, because the event loop may have changed the document. While m_filling is set,
 * signals caused by the rebuild are not taken for the user's actions.
 */
#include "tools/outline/classifytreeeditor.h"

#include "shell/ui/customtreeview.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/state/functioncheck.h"
#include "canvas/state/movenotescontext.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <limits>

using namespace com::vorlen::pinwell::doc;
using com::vorlen::pinwell::config::ConfigUtil;
using com::vorlen::pinwell::ui::basic::moveNotesContext;
using com::vorlen::pinwell::ui::framework::FunctionCheck;

namespace {

SingleDocUtil *util() { return SingleDocUtil::instance(); }

// Both casts take null and answer null for another type, so calls such as
// asFolder(elementAt(index)) need no test in between.
TopicFolder *asFolder(AbstractTopic *e) { return e && e->typeCode() == TypeTopicFolder ? static_cast<TopicFolder *>(e) : nullptr; }
Topic *asTopic(AbstractTopic *e) { return e && e->typeCode() == TypeTopic ? static_cast<Topic *>(e) : nullptr; }

// The note or shape placement a topic shows; null for anything else.
GeNode *placementOf(Topic *topic)
{
    GraphicElement *ge = topic ? topic->geRef() : nullptr;
    if (!ge || (ge->typeCode() != TypeNoteRef && ge->typeCode() != TypeShapeRef))
        return nullptr;
    return static_cast<GeNode *>(ge);
}

// An element gets a row when it is a folder or a topic on a note or shape.
bool showsRow(AbstractTopic *e) { return asFolder(e) || placementOf(asTopic(e)); }

QIcon iconOf(AbstractTopic *e)
{
    if (asFolder(e))
        return QIcon(QStringLiteral(":/cursor/icon/pwDir.png"));
    GeNode *placed = placementOf(asTopic(e));
    return QIcon(placed && placed->typeCode() == TypeShapeRef ? QStringLiteral(":/cursor/icon/pwShape.png")
                                                              : QStringLiteral(":/cursor/icon/pwNote.png"));
}

// Whether `folder` is `e` or lies below it in the document's outline. Folders seen once are
// not entered again, so a file whose folders hold each other cannot make this loop.
bool holds(AbstractTopic *e, TopicFolder *folder, QSet<AbstractTopic *> &seen)
{
    // Tested before the type, so the element itself counts as held. With folder A holding B,
    // holds(A, B) is true, which stops moveItem from putting A into B. For a topic the answer is
    // false at once, as nothing lies below it.
    if (e == folder)
        return true;
    TopicFolder *f = asFolder(e);
    if (!f || seen.contains(f))
        return false;
    seen.insert(f);
    for (TopicRef *ref : f->subTopicList()->list()) {
        if (holds(ref->topic(), folder, seen))
            return true;
    }
    return false;
}

int clampInt(qint64 v)
{
    // For example, 3000000000 becomes 2147483647 instead of wrapping round to a negative number.
    return int(qBound<qint64>(std::numeric_limits<int>::min(), v, std::numeric_limits<int>::max()));
}

// The centre of a placement's box, in document units, held inside the int range.
QPoint centreOf(GeNode *placed, bool *ok)
{
    const com::vorlen::graphic::Rect *b = placed->bound();
    *ok = b != nullptr;
    if (!b)
        return QPoint();
    // The sum is formed in 64 bits, so a box near the edge of the int range is clamped and does
    // not overflow. With left 10 and width 6 the centre lies at 13.
    return QPoint(clampInt(qint64(b->left) + b->width / 2), clampInt(qint64(b->top) + b->height / 2));
}

} // namespace

ClassifyTreeEditor::ClassifyTreeEditor(QWidget *parent) : CustomWidget(parent)
{
    setObjectName(QStringLiteral("ClassifyTreeEditor"));
    setWindowTitle(QStringLiteral("分类大纲"));
    placeOnFirstShow = true;
    resize(551, 397);

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    leFind = new QLineEdit(this);
    leFind->setObjectName(QStringLiteral("leFind"));
    horizontalLayout->addWidget(leFind);
    verticalLayout->addLayout(horizontalLayout);
    tvClass = new CustomTreeView(this);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setToolTip(QStringLiteral("拖动图元到树中"));
    tvClass->setContextMenuPolicy(Qt::CustomContextMenu);
    tvClass->setAcceptDrops(true);
    tvClass->setDragEnabled(true);
    tvClass->setDragDropMode(QAbstractItemView::DragDrop);
    tvClass->setDefaultDropAction(Qt::MoveAction);
    tvClass->setHeaderHidden(true);
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvClass->setSelectionMode(QAbstractItemView::SingleSelection);
    tvClass->setSelectionBehavior(QAbstractItemView::SelectItems);
    tvClass->setExpandsOnDoubleClick(true);
    verticalLayout->addWidget(tvClass);

    setWindowFlags(windowFlags() | Qt::Tool);

    // The actions work on the tree's current row, which each of the methods looks up for itself
    // when it is triggered.
    m_menu = new QMenu(tvClass);
    connect(m_menu->addAction(QStringLiteral("增加目录")), &QAction::triggered, this, [this] { addFolder(); });
    connect(m_menu->addAction(QStringLiteral("更名")), &QAction::triggered, this, [this] { renameItem(); });
    connect(m_menu->addAction(QStringLiteral("删除")), &QAction::triggered, this, [this] { deleteItem(); });
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("导出(GIF)")), &QAction::triggered, this, [this] { exportGif(); });
    connect(m_menu->addAction(QStringLiteral("导出网页(html)")), &QAction::triggered, this, [this] { exportHtml(); });

    connect(tvClass, &CustomTreeView::on_dropEvent, this, &ClassifyTreeEditor::on_dropEvent);
    // Connects slots by the object names set above, so the widgets must exist and be named by now.
    // on_tvClass_current_changed fits no signal of the tree itself; rebuildOutline connects it to
    // the selection model.
    QMetaObject::connectSlotsByName(this);
}

ClassifyTreeEditor::~ClassifyTreeEditor() = default;

ClassifyTreeEditor::AbstractTopic *ClassifyTreeEditor::currentElement() const { return m_currentElement.data(); }

// --- the rows ----------------------------------------------------------------------------

ClassifyTreeEditor::AbstractTopic *ClassifyTreeEditor::elementAt(const QModelIndex &index) const
{
    // Covers the time before the first rebuild too, when m_model is still null. Data under these
    // roles means something only in this model.
    if (!index.isValid() || index.model() != m_model)
        return nullptr;
    const QVariant address = index.data(ElementRole);
    const QVariant id = index.data(ElementIdRole);
    if (!address.isValid() || !id.isValid())
        return nullptr;
    // Only an element registered in the current document under that id is looked at; a freed
    // one is never followed.
    auto *e = dynamic_cast<AbstractTopic *>(util()->context->objectOf(id.toInt()));
    // The id alone is not enough, as it may by now stand for another element; the address must
    // agree as well. isAlive() then drops an element that is still registered but has been
    // removed.
    if (!e || quint64(reinterpret_cast<quintptr>(e)) != address.toULongLong() || !e->isAlive())
        return nullptr;
    return e;
}

QStandardItem *ClassifyTreeEditor::makeRow(AbstractTopic *element, TopicRef *entry) const
{
    auto *item = new QStandardItem(iconOf(element), element->topicName());
    item->setData(quint64(reinterpret_cast<quintptr>(element)), ElementRole);
    item->setData(util()->context->idOf(element), ElementIdRole);
    // The root has no entry in any folder, so its row lacks this id and entryAt gives null for it.
    if (entry)
        item->setData(util()->context->idOf(entry), EntryIdRole);
    item->setEditable(false);
    return item;
}

void ClassifyTreeEditor::rebuildOutline()
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    if (!doc->rootTopic()) {
        TopicFolder *root = util()->createTopicFolder(nullptr);
        root->modifyTopicName(QStringLiteral("大纲"));
        // Makes fillTree put the current row on the new root.
        m_currentElement = root;
        doc->modifyRootTopic(root);
    }
    TopicFolder *root = doc->rootTopic();

    // Removing and adding rows makes the view report current and expanded rows. Without this flag
    // the slots would overwrite m_currentElement and the folders' stored state with what the
    // half-built tree happens to show.
    m_filling = true;
    if (!m_model) {
        // The model is made once and only emptied later. Setting another one would bring a new
        // selection model and lose the connection below, which for the same reason must come after
        // setModel.
        m_model = new QStandardItemModel(tvClass);
        tvClass->setModel(m_model);
        connect(tvClass->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &ClassifyTreeEditor::on_tvClass_current_changed);
    }
    m_model->removeRows(0, m_model->rowCount());
    QStandardItem *top = makeRow(root, nullptr);
    m_model->appendRow(top);
    // The root counts as shown from the start, so an entry that files it below itself adds no row.
    QSet<TopicFolder *> shown{root};
    fillTree(top, root, shown);
    // Reset before the folders are opened below, so that on_tvClass_expanded also records them as
    // open in the document.
    m_filling = false;
    // The current row in sight: the folders above it open, as the user then sees them.
    const QModelIndex current = tvClass->currentIndex();
    for (QModelIndex at = current.parent(); at.isValid(); at = at.parent())
        tvClass->expand(at);
}

void ClassifyTreeEditor::fillTree(QStandardItem *row, TopicFolder *folder, QSet<TopicFolder *> &shown)
{
    for (TopicRef *ref : folder->subTopicList()->list()) {
        AbstractTopic *t = ref->topic();
        if (!showsRow(t))
            continue;
        TopicFolder *sub = asFolder(t);
        // Each folder is shown once: a folder that holds itself, or one filed in several places
        // (only a damaged file has either), cannot make the tree endless or huge.
        if (sub && shown.contains(sub))
            continue;
        QStandardItem *child = makeRow(t, ref);
        // The row joins the model before the recursion, because the current row and the expanded
        // state can be set only through a valid index.
        row->appendRow(child);
        if (sub) {
            shown.insert(sub);
            fillTree(child, sub, shown);
        } else if (t == m_currentElement) {
            tvClass->setCurrentIndex(child->index());
        }
    }
    if (folder == m_currentElement)
        tvClass->setCurrentIndex(row->index());
    // Restores the open or closed state that on_tvClass_expanded and on_tvClass_collapsed stored
    // in the folder.
    tvClass->setExpanded(row->index(), folder->expanded());
}

QModelIndex ClassifyTreeEditor::findRow(AbstractTopic *element, const QPersistentModelIndex &kept) const
{
    if (!element || !m_model)
        return QModelIndex();
    // A topic can be filed in several places and so have several rows. The kept index picks the
    // very row the user acted on; if a rebuild has made it invalid, the search below gives the
    // first row of the element from the top.
    if (kept.isValid() && elementAt(kept) == element)
        return kept;
    std::function<QModelIndex(const QModelIndex &)> search = [&](const QModelIndex &parent) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex at = m_model->index(r, 0, parent);
            if (elementAt(at) == element)
                return at;
            const QModelIndex below = search(at);
            if (below.isValid())
                return below;
        }
        return QModelIndex();
    };
    return search(QModelIndex());
}

ClassifyTreeEditor::TopicRef *ClassifyTreeEditor::entryAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_model)
        return nullptr;
    const QVariant id = index.data(EntryIdRole);
    // This is the entry that files the element in its folder, not the element itself. Moving works
    // on entries, so the same topic filed elsewhere stays where it is.
    auto *ref = id.isValid() ? dynamic_cast<TopicRef *>(util()->context->objectOf(id.toInt())) : nullptr;
    if (!ref || !ref->isAlive())
        return nullptr;
    // the entry must still be the one of this row's folder
    TopicFolder *folder = asFolder(elementAt(index.parent()));
    // The list is sure to contain the entry after this, so moveItem can use indexOf() on it
    // without testing for -1.
    if (!folder || !folder->subTopicList()->list().contains(ref))
        return nullptr;
    return ref;
}

QModelIndex ClassifyTreeEditor::nextEntry(const QModelIndex &index) const
{
    if (!index.isValid() || !m_model)
        return QModelIndex();
    // Goes down first, then to the next sibling, then up. With a root holding A (a1, a2) and B,
    // the walk from the root is A, a1, a2, B and then A again: the root comes back only when it
    // has no children.
    if (m_model->hasChildren(index))
        return m_model->index(0, 0, index);
    QModelIndex at = index;
    // Climbs until some level has a next sibling. Arriving at the root means the last entry is
    // behind, and the walk wraps round below.
    while (at.parent().isValid()) {
        const QModelIndex sibling = at.sibling(at.row() + 1, 0);
        if (sibling.isValid())
            return sibling;
        at = at.parent();
    }
    // past the last entry: the root's first child, or the root when it has none
    const QModelIndex root = m_model->index(0, 0);
    return m_model->hasChildren(root) ? m_model->index(0, 0, root) : root;
}

void ClassifyTreeEditor::rememberCurrent(const QModelIndex &index)
{
    // An invalid index, as when the view loses its current row, keeps the element remembered
    // before.
    if (m_filling || !index.isValid())
        return;
    if (AbstractTopic *e = elementAt(index))
        m_currentElement = e;
}

// --- the view's signals --------------------------------------------------------------------

void ClassifyTreeEditor::on_tvClass_current_changed(const QModelIndex &current, const QModelIndex &)
{
    rememberCurrent(current);
}

// A click on the row that is already current brings no currentChanged, so clicks and activations
// are remembered as well.
void ClassifyTreeEditor::on_tvClass_clicked(const QModelIndex &index) { rememberCurrent(index); }

void ClassifyTreeEditor::on_tvClass_activated(const QModelIndex &index) { rememberCurrent(index); }

void ClassifyTreeEditor::on_tvClass_doubleClicked(const QModelIndex &index)
{
    Topic *topic = asTopic(elementAt(index));
    // A folder ends here too, since asTopic gives null for it; its double click is left to the
    // view, which expands the row.
    if (!placementOf(topic))
        return;
    showTopic(topic);
    if (MainWindow *w = mainWindow())
        updateCanvas(w);
}

void ClassifyTreeEditor::on_tvClass_expanded(const QModelIndex &index)
{
    // During a rebuild the signal comes from restoring the stored state, not from the user.
    if (m_filling)
        return;
    if (TopicFolder *f = asFolder(elementAt(index)))
        f->modifyExpanded(true);
}

void ClassifyTreeEditor::on_tvClass_collapsed(const QModelIndex &index)
{
    if (m_filling)
        return;
    if (TopicFolder *f = asFolder(elementAt(index)))
        f->modifyExpanded(false);
}

void ClassifyTreeEditor::on_tvClass_customContextMenuRequested(const QPoint &pos)
{
    m_menu->popup(tvClass->viewport()->mapToGlobal(pos));
}

void ClassifyTreeEditor::on_leFind_returnPressed() { findNext(); }

// Typing searches onwards from the current row in the same way as Enter does.
void ClassifyTreeEditor::on_leFind_textChanged(const QString &) { findNext(); }

void ClassifyTreeEditor::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange)
        setWindowOpacity(isActiveWindow() ? 1.0 : 0.5);
    CustomWidget::changeEvent(event);
}

void ClassifyTreeEditor::dragEnterEvent(QDragEnterEvent *event) { event->accept(); }

// --- operations ----------------------------------------------------------------------------

void ClassifyTreeEditor::addFolder()
{
    const QPersistentModelIndex current = tvClass->currentIndex();
    AbstractTopic *element = elementAt(current);
    if (!element)
        return;
    // Into a current folder (the root included); otherwise right after the current entry.
    const bool into = asFolder(element) || !current.parent().isValid();
    // The pointers turn null if the objects are destroyed during the dialog; isAlive() afterwards
    // covers objects that were removed but still exist. For the root and other folders no anchor
    // is needed, as the new entry goes inside.
    QPointer<TopicFolder> target = into ? asFolder(element) : asFolder(elementAt(current.parent()));
    QPointer<TopicRef> anchor = into ? nullptr : entryAt(current);
    if (!target || (!into && !anchor))
        return;

    const QString name = inputText(QStringLiteral("输入大纲目录名"), QStringLiteral("目录名"), QStringLiteral("新目录"));
    if (name.isEmpty())
        return;
    // The question ran an event loop: an undo may have taken the folder or the entry away.
    if (!target || !target->isAlive() || (!into && (!anchor || !anchor->isAlive())))
        return;

    TopicFolder *folder = util()->createTopicFolder(nullptr);
    folder->modifyTopicName(name);
    // The entry is made in the target folder first and then moved behind the anchor: with the
    // anchor at position 2 the new folder lands at 3.
    TopicRef *ref = util()->createTopicRef(target, folder);
    if (!into)
        target->modifyMoveInSubTopicList(ref, target->subTopicList()->list().indexOf(anchor) + 1);
    // Folder, name, entry and position are all in place before this one commit.
    util()->commit();
    // Must be set before the rebuild, which looks for this element to make its row current.
    m_currentElement = folder;
    rebuildOutline();
}

void ClassifyTreeEditor::renameItem()
{
    const QModelIndex current = tvClass->currentIndex();
    QPointer<AbstractTopic> element = elementAt(current);
    if (!element)
        return;
    // The old name is read from the index before the dialog opens, and the index is not used after
    // it. A rebuild during the dialog would leave a plain index stale; the element is guarded by
    // its own pointer.
    const QString name = inputText(QStringLiteral("更改名称"), QStringLiteral("新名称"), current.data().toString());
    if (name.isEmpty() || !element || !element->isAlive())
        return;
    element->modifyTopicName(name);
    util()->commit();
    m_currentElement = element.data();
    rebuildOutline();
}

void ClassifyTreeEditor::deleteItem()
{
    const QPersistentModelIndex current = tvClass->currentIndex();
    QPointer<AbstractTopic> element = elementAt(current);
    // the root folder stays
    if (!element || !current.parent().isValid())
        return;
    if (!askYesNo(QStringLiteral("你要删除: ") + current.data().toString() + QStringLiteral(" ?")))
        return;
    // The row is looked up again, because the tree may have been rebuilt while the question was
    // open. The root is ruled out once more for the row now found.
    const QModelIndex row = findRow(element, current);
    if (!row.isValid() || !row.parent().isValid())
        return;

    // The next row takes the place: the following sibling, else the one before, else the folder.
    QPointer<AbstractTopic> next = elementAt(row.sibling(row.row() + 1, 0));
    // The neighbours are read before anything is removed. For the first row, row - 1 is -1, which
    // gives an invalid index and so null, and the choice falls to the folder.
    if (!next)
        next = elementAt(row.sibling(row.row() - 1, 0));
    if (!next)
        next = elementAt(row.parent());

    // What the rows show below it first, the last first; then the entry itself. Removing a topic
    // or folder takes the entries that show it along.
    QVector<QPointer<AbstractTopic>> order;
    // A folder F with the entries a, b and a folder G holding c gives the order c, G, b, a, F, so
    // that a folder goes only after everything shown below it.
    std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &at) {
        for (int r = m_model->rowCount(at) - 1; r >= 0; --r)
            collect(m_model->index(r, 0, at));
        if (AbstractTopic *e = elementAt(at))
            order.append(e);
    };
    collect(row);
    for (const QPointer<AbstractTopic> &e : order) {
        // An element may appear in several rows or go along with another one, so it is tested
        // again right before its turn.
        if (e && e->isAlive())
            e->modifyRemoveOnce();
    }
    util()->commit();
    m_currentElement = next.data();
    rebuildOutline();
}

void ClassifyTreeEditor::findNext()
{
    if (!m_model || m_model->rowCount() == 0)
        return;
    const QString text = leFind->text().trimmed();
    // Matches a part of the displayed name, with case; spaces around the typed text do not count.
    const auto matches = [&text](const QModelIndex &at) { return at.data().toString().contains(text, Qt::CaseSensitive); };
    QModelIndex start = tvClass->currentIndex();
    QModelIndex found;
    if (!start.isValid()) {
        // No current row (a document just opened): the search starts before the first row, so
        // the top folder is a candidate too.
        const QModelIndex root = m_model->index(0, 0);
        if (matches(root))
            found = root;
        start = root;
    }
    if (!found.isValid()) {
        QModelIndex at = nextEntry(start);
        const QModelIndex first = at;
        // From row A, with B as its only sibling, the walk is B and then A, which is the start and
        // ends it. From the root it is A, B, A, where the test against the first row ends it.
        while (at.isValid() && at != start) {
            if (matches(at)) {
                found = at;
                break;
            }
            at = nextEntry(at);
            // Started at the root, the walk never meets the start again: one round is enough.
            if (at == first)
                break;
        }
    }
    // Without another match the current row stays as it is.
    if (!found.isValid() || found == tvClass->currentIndex())
        return;
    // A row inside folded folders is shown: the folders above it open.
    for (QModelIndex up = found.parent(); up.isValid(); up = up.parent())
        tvClass->expand(up);
    tvClass->setCurrentIndex(found);
    tvClass->scrollTo(found);
}

void ClassifyTreeEditor::showTopic(AbstractTopic *element)
{
    Topic *topic = asTopic(element);
    GeNode *placed = placementOf(topic);
    const com::vorlen::graphic::Rect *b = placed ? placed->bound() : nullptr;
    MainWindow *w = mainWindow();
    if (!b || !w)
        return;
    // The deltas are kept relative to the placement, so the view follows it when it moves: with a
    // delta of 200, a centre at 300 shows 500 in the middle of the window, and a centre moved to
    // 350 shows 550. Doubles keep the sum from overflowing.
    const double x = double(b->left) + b->width / 2 + topic->deltaX();
    const double y = double(b->top) + b->height / 2 + topic->deltaY();
    com::vorlen::utils::showDocumentPointAt(w->width() * 0.5, w->height() * 0.5, x, y, topic->zoom());
}

// --- drops -----------------------------------------------------------------------------------

void ClassifyTreeEditor::on_dropEvent(QDropEvent *)
{
    // The event itself is not read. Both branches work from the tree's dropIndex and dropPosition:
    // a drag from within the tree moves an entry, and one from elsewhere adds a topic for the
    // selected element.
    if (tvClass->internalDrag) {
        moveItem();
        return;
    }
    // A move drag of the canvas ends here: the canvas must not move its elements afterwards.
    if (moveNotesContext()->dragging)
        FunctionCheck::endFunction();
    addTopicFromSelection();
}

void ClassifyTreeEditor::addTopicFromSelection()
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    const QVector<GraphicElement *> selected = doc->selectedRefList()->list();
    // The element comes from the document's selection and not from the drag's data, so exactly one
    // must be selected.
    if (selected.size() != 1)
        return;
    GraphicElement *ge = selected.first();
    if (!ge || (ge->typeCode() != TypeNoteRef && ge->typeCode() != TypeShapeRef))
        return;
    // Index and position are copied before the name is asked for, as the tree's own fields may
    // change while the dialog is open. The persistent index follows its row, or turns invalid with
    // it.
    const QPersistentModelIndex target = tvClass->dropIndex;
    const int position = tvClass->dropPosition;
    QPointer<AbstractTopic> targetElement = elementAt(target);
    if (!targetElement)
        return;
    QPointer<GeNode> placed = static_cast<GeNode *>(ge);

    QString initial;
    // The suggested name is the word for shape with the placement's id, or the note's own text.
    // The raw pointer is used only up to here; after the dialog the guarded one takes over.
    if (ge->typeCode() == TypeShapeRef) {
        initial = QStringLiteral("图形") + QString::number(util()->context->idOf(ge));
    } else {
        Note *note = static_cast<NoteRef *>(ge)->note();
        initial = note ? note->text() : QString();
    }
    const QString name = inputText(QStringLiteral("输入文件名"), QStringLiteral("文件名"), initial);
    if (name.isEmpty())
        return;
    if (!placed || !placed->isAlive() || !targetElement || !targetElement->isAlive())
        return;
    const QModelIndex row = findRow(targetElement, target);
    if (!row.isValid())
        return;

    // Where it goes: into the root, into a folder dropped onto, else beside the target.
    TopicFolder *folder = nullptr;
    TopicRef *anchor = nullptr;
    // On the root the position is ignored, since nothing can stand beside it. Dropping onto a
    // topic, which cannot hold entries, takes the last branch and files the new one behind it.
    if (!row.parent().isValid()) {
        folder = asFolder(targetElement);
    } else if (asFolder(targetElement) && position == CustomTreeView::Onto) {
        folder = asFolder(targetElement);
    } else {
        folder = asFolder(elementAt(row.parent()));
        anchor = entryAt(row);
        if (!anchor)
            return;
    }
    if (!folder)
        return;

    bool ok = false;
    const QPoint centre = centreOf(placed, &ok);
    MainWindow *w = mainWindow();
    using namespace com::vorlen::utils;
    Topic *topic = util()->createTopic(nullptr, placed);
    topic->modifyTopicName(name);
    topic->modifyZoom(ConfigUtil::currentConfig()->props()->zoom());
    // Without a box or a main window there is nothing to measure from, and the topic keeps the
    // deltas it was created with.
    if (ok && w) {
        // Stores how far the middle of the view lies from the placement's centre: 500 against 300
        // gives 200. showTopic adds this to the centre again, so the topic brings back the view
        // seen at the drop.
        topic->modifyDeltaX(clampInt(qint64(screenToDocumentXRounded(w->width() / 2)) - centre.x()));
        topic->modifyDeltaY(clampInt(qint64(screenToDocumentYRounded(w->height() / 2)) - centre.y()));
    }
    TopicRef *ref = util()->createTopicRef(folder, topic);
    if (anchor) {
        const int at = folder->subTopicList()->list().indexOf(anchor);
        // With the anchor at position 2, dropping before it gives 2 and anything else gives 3.
        folder->modifyMoveInSubTopicList(ref, position == CustomTreeView::Before ? at : at + 1);
    }
    util()->commit();
    m_currentElement = topic;
    rebuildOutline();
}

void ClassifyTreeEditor::moveItem()
{
    const QModelIndex moved = tvClass->currentIndex();
    const QModelIndex drop = tvClass->dropIndex;
    const int position = tvClass->dropPosition;
    // The root stays where it is, and a drop beside all rows has no target.
    if (!moved.isValid() || !moved.parent().isValid() || !drop.isValid())
        return;
    // Refuses a drop on the moved row itself or on a row below it. After this the anchor taken
    // from the drop row cannot be the moved entry.
    for (QModelIndex at = drop; at.isValid(); at = at.parent()) {
        if (at == moved)
            return;
    }
    AbstractTopic *element = elementAt(moved);
    TopicFolder *from = asFolder(elementAt(moved.parent()));
    AbstractTopic *dropElement = elementAt(drop);
    TopicRef *old = entryAt(moved);
    // The folder `from` needs no test of its own: entryAt gives an entry only when the row's
    // parent is a live folder.
    if (!element || !old || !dropElement)
        return;

    TopicFolder *into = nullptr;
    TopicRef *anchor = nullptr;
    if (!drop.parent().isValid() || (position == CustomTreeView::Onto && asFolder(dropElement))) {
        into = asFolder(dropElement);
    } else {
        into = asFolder(elementAt(drop.parent()));
        anchor = entryAt(drop);
        if (!anchor)
            return;
    }
    // never into the moved folder itself or anything below it
    QSet<AbstractTopic *> seen;
    // The rows alone do not settle this, because the tree shows a folder once even if it is filed
    // in several places; holds() follows the document's own entries.
    if (!into || holds(element, into, seen))
        return;

    // Positions count in the destination after the moved entry has left it.
    QVector<TopicRef *> entries = into->subTopicList()->list();
    const int oldIndex = from->subTopicList()->list().indexOf(old);
    // With entries a, b, c, d, moving a before c leaves b, c, d, where c is at 1, so a goes to 1
    // and the result is b, a, c, d.
    if (into == from)
        entries.removeOne(old);
    const int newIndex = !anchor ? entries.size()
                                 : entries.indexOf(anchor) + (position == CustomTreeView::Before ? 0 : 1);
    // Dropping b before c in that list gives 1, its old position, so the document is left
    // untouched.
    if (into == from && newIndex == oldIndex)
        return;

    // A move replaces the entry and keeps the element. The old entry has to go before the new one
    // is placed, because newIndex was counted without it; within one folder the place could
    // otherwise be off by one.
    old->modifyRemoveOnce();
    TopicRef *ref = util()->createTopicRef(into, element);
    if (anchor)
        into->modifyMoveInSubTopicList(ref, newIndex);
    util()->commit();
    // Makes the rebuild select the moved element at its new place.
    m_currentElement = element;
    rebuildOutline();
}
