// The outline window ("分类大纲"): the document's folders and topics as a tree. A topic points at
// one note or shape and remembers the view it was made in; a double-click shows that view again.
// The window adds, renames, deletes and reorders entries, makes a topic of the canvas selection
// dropped onto it, and searches entry names. Every change goes into the document as one undo
// step; the rows are only ever filled from the document (rebuildOutline).
#pragma once

#include "shell/ui/customwidget.h"

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>

class CustomTreeView;
class QDropEvent;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QStandardItem;
class QStandardItemModel;
class QVBoxLayout;

namespace com { namespace vorlen { namespace pinwell { namespace doc {
class AbstractTopic;
class Topic;
class TopicFolder;
class TopicRef;
}}}} // namespace com::vorlen::pinwell::doc

class ClassifyTreeEditor : public CustomWidget {
    Q_OBJECT
public:
    using AbstractTopic = com::vorlen::pinwell::doc::AbstractTopic;
    using Topic = com::vorlen::pinwell::doc::Topic;
    using TopicFolder = com::vorlen::pinwell::doc::TopicFolder;
    using TopicRef = com::vorlen::pinwell::doc::TopicRef;

    // Each row holds its element's address here (as an unsigned 64-bit value) ...
    static constexpr int ElementRole = Qt::UserRole + 1;
    // ... and its object id here, so that an address is only ever followed while that element
    // still lives in the current document.
    static constexpr int ElementIdRole = Qt::UserRole + 2;
    // The object id of the folder entry (TopicRef) behind the row; none on the root row.
    static constexpr int EntryIdRole = Qt::UserRole + 3;

    explicit ClassifyTreeEditor(QWidget *parent);
    ~ClassifyTreeEditor() override;

    // Refills the tree from the current document; makes the root folder "大纲" first when the
    // document has none (recorded, left in the open transaction).
    void rebuildOutline();

    // The context menu's operations; each works on the current row and commits what it changed.
    void addFolder();
    void renameItem();
    void deleteItem();
    // The exports of the outline (an animated GIF, a one-page HTML slide show).
    void exportGif();
    void exportHtml();
    // Moves the current entry to where the tree's own drag was dropped.
    void moveItem();
    // Selects the next entry (pre-order, wrapping) whose name holds the find text.
    void findNext();

    // Shows the topic's view: the placement's centre plus the topic's offset in the middle of the
    // main window, at the topic's zoom. Anything but a topic on a note or shape is ignored.
    static void showTopic(AbstractTopic *topic);

    // The element a row shows, when it is alive in the current document; otherwise null.
    AbstractTopic *elementAt(const QModelIndex &index) const;
    // The entry after `index` in depth-first pre-order; past the last entry the walk starts again
    // at the root's first child (the root row itself is not visited again).
    QModelIndex nextEntry(const QModelIndex &index) const;
    // The element whose row is made current when the tree is filled.
    AbstractTopic *currentElement() const;

    CustomTreeView *tree() const { return tvClass; }
    QLineEdit *findField() const { return leFind; }
    QMenu *contextMenu() const { return m_menu; }
    QStandardItemModel *model() const { return m_model; }

protected:
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;

private slots:
    void on_tvClass_customContextMenuRequested(const QPoint &pos);
    void on_tvClass_clicked(const QModelIndex &index);
    void on_tvClass_doubleClicked(const QModelIndex &index);
    void on_tvClass_activated(const QModelIndex &index);
    void on_tvClass_expanded(const QModelIndex &index);
    void on_tvClass_collapsed(const QModelIndex &index);
    void on_leFind_returnPressed();
    void on_leFind_textChanged(const QString &text);

private:
    // Connected by hand: their names do not follow the object-name pattern.
    void on_tvClass_current_changed(const QModelIndex &current, const QModelIndex &previous);
    void on_dropEvent(QDropEvent *event);
    // A drop of something dragged from outside the tree: the one selected note or shape
    // becomes a topic at the drop place.
    void addTopicFromSelection();

    void fillTree(QStandardItem *row, TopicFolder *folder, QSet<TopicFolder *> &shown);
    QStandardItem *makeRow(AbstractTopic *element, TopicRef *entry) const;
    void rememberCurrent(const QModelIndex &index);
    // The row again after a question: `kept` when it still shows `element`, else the first row
    // that does; invalid when none does.
    QModelIndex findRow(AbstractTopic *element, const QPersistentModelIndex &kept) const;
    // The folder entry a row shows, when it is alive and still in the folder of the row above.
    TopicRef *entryAt(const QModelIndex &index) const;

    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLineEdit *leFind = nullptr;
    CustomTreeView *tvClass = nullptr;
    QMenu *m_menu = nullptr;
    QStandardItemModel *m_model = nullptr;
    QPointer<AbstractTopic> m_currentElement;
    // Set while rows are refilled: the view's signals then say nothing about the user's choice.
    bool m_filling = false;
};
