/*
 * Shows a folder of SVG files as a folder tree and an icon list, one of them visible at a time,
 * and lets the user pick, delete and add files. loadLibrary takes the root from the configuration,
 * builds the tree and resets the current folder; a double click in the tree chooses another.
 * Deleting, dropping and resizing all end in reloadIcons, which reads the current folder from disk
 * into a new list model and refills the text cache. The cache is keyed by the names the list
 * displays, so both must be filled together. SvgIconUtil::instance makes and loads the window when
 * there is none.
 */
#include "tools/library/iconselector.h"

#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/paint/svgfilerefs.h"
#include "compute/editors/editorwindow.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>
#include <QSvgRenderer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using com::vorlen::pinwell::config::ConfigUtil;

void Ui_IconSelector::setupUi(QWidget *w)
{
    // A name the caller has already given is kept.
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("IconSelector"));
    w->resize(615, 418);
    verticalLayout = new QVBoxLayout(w);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    pbDir = new QPushButton(w);
    pbDir->setObjectName(QStringLiteral("pbDir"));
    QSizePolicy dirPolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    dirPolicy.setHorizontalStretch(1);
    pbDir->setSizePolicy(dirPolicy);
    pbDir->setFlat(false);
    horizontalLayout->addWidget(pbDir);
    pbTree = new QPushButton(w);
    pbTree->setObjectName(QStringLiteral("pbTree"));
    QSizePolicy treePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    treePolicy.setHorizontalStretch(3);
    pbTree->setSizePolicy(treePolicy);
    horizontalLayout->addWidget(pbTree);
    horizontalLayout->setStretch(0, 1);
    horizontalLayout->setStretch(1, 3);
    verticalLayout->addLayout(horizontalLayout);
    tvClass = new QTreeView(w);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvClass->setSelectionMode(QAbstractItemView::SingleSelection);
    tvClass->setSelectionBehavior(QAbstractItemView::SelectItems);
    tvClass->setExpandsOnDoubleClick(false);
    tvClass->header()->setVisible(false);
    verticalLayout->addWidget(tvClass);
    pbList = new QPushButton(w);
    pbList->setObjectName(QStringLiteral("pbList"));
    verticalLayout->addWidget(pbList);
    lvIcon = new QListView(w);
    lvIcon->setObjectName(QStringLiteral("lvIcon"));
    lvIcon->setContextMenuPolicy(Qt::CustomContextMenu);
    lvIcon->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvIcon->setViewMode(QListView::IconMode);
    lvIcon->setMovement(QListView::Static);
    lvIcon->setIconSize(QSize(100, 100));
    lvIcon->setGridSize(QSize(100, 130));
    // After the view mode, which would let the list take drops: a drop on the list is one on the
    // window.
    lvIcon->setDragEnabled(true);
    lvIcon->setDragDropMode(QAbstractItemView::DragOnly);
    lvIcon->setAcceptDrops(false);
    lvIcon->viewport()->setAcceptDrops(false);
    // A copy leaves the icon in the list; a move would have the list drop it.
    lvIcon->setDefaultDropAction(Qt::CopyAction);
    // Tree and list share the space: the list starts hidden, and the buttons and a double click on
    // a folder swap the two.
    lvIcon->setVisible(false);
    verticalLayout->addWidget(lvIcon);
    retranslateUi(w);
    // Connects the slots named on_<object name>_<signal>, such as on_pbDir_clicked, to the
    // children. The widgets must exist and carry their names by now, and renaming an object
    // without its slot cuts the connection although everything still compiles.
    QMetaObject::connectSlotsByName(w);
}

void Ui_IconSelector::retranslateUi(QWidget *w)
{
    w->setWindowTitle(QCoreApplication::translate("IconSelector", "图形库"));
    pbDir->setText(QCoreApplication::translate("IconSelector", "路径"));
    pbTree->setText(QCoreApplication::translate("IconSelector", "分类目录"));
    tvClass->setToolTip(QCoreApplication::translate("IconSelector", "双击选择"));
    pbList->setText(QCoreApplication::translate("IconSelector", "svg图形列表"));
    lvIcon->setToolTip(QCoreApplication::translate("IconSelector", "拖动到主窗口客户区创建图形"));
}

IconSelector::IconSelector(QWidget *parent) : CustomWidget(parent), m_ui(new Ui_IconSelector)
{
    // The form comes first, because the menu below hangs on its list. The library is not read
    // here; that is left to loadLibrary.
    m_ui->setupUi(this);
    setAcceptDrops(true);
    placeOnFirstShow = true;
    closeOnEscape = true;
    m_iconMenu = new QMenu(m_ui->lvIcon);
    QAction *remove = m_iconMenu->addAction(QStringLiteral("删除"));
    remove->setShortcut(QKeySequence());
    connect(remove, &QAction::triggered, this, &IconSelector::deleteIcon);
}

// The form struct holds just pointers. The widgets are children of this window and go with it in
// QWidget's destructor.
IconSelector::~IconSelector() { delete m_ui; }

void IconSelector::loadLibrary()
{
    // Both folders start at the root again, so a subfolder chosen earlier is forgotten.
    m_libraryFolder = m_currentFolder = ConfigUtil::currentConfig()->props()->svgLibPath();
    auto *model = qobject_cast<QStandardItemModel *>(m_ui->tvClass->model());
    if (!model)
        model = new QStandardItemModel(m_ui->tvClass);
    if (model->rowCount() > 0)
        model->removeRows(0, model->rowCount());
    // The root row shows the whole library path, while the rows below show single folder names.
    // on_tvClass_doubleClicked depends on that when it puts a path together.
    auto *root = new QStandardItem(m_libraryFolder);
    model->appendRow(root);
    m_ui->tvClass->setModel(model);
    addFolderItems(root, m_libraryFolder);
    // The selection model comes with setModel, and root->index() is valid only once the row is in
    // the model, so this must stay after both.
    m_ui->tvClass->selectionModel()->setCurrentIndex(root->index(), QItemSelectionModel::Select | QItemSelectionModel::Current);
    reloadIcons();
}

namespace {

// The folders from the library down to `item`, by their canonical paths.
QSet<QString> foldersAbove(QStandardItem *item, const QString &path)
{
    // Climbs the rows and the path side by side, one folder name per row. For "/lib/a/b", two rows
    // below the root "/lib", the set becomes /lib/a/b, /lib/a and /lib, and the walk ends with the
    // root row.
    QSet<QString> above;
    QString folder = path;
    for (QStandardItem *i = item; i; i = i->parent()) {
        // The canonical path resolves links, so a link and the folder it points to compare equal.
        above.insert(QFileInfo(folder).canonicalFilePath());
        folder = QFileInfo(folder).path();
    }
    return above;
}

} // namespace

bool IconSelector::addFolderItems(QStandardItem *item, const QString &path)
{
    const QDir dir(path);
    if (!dir.exists())
        return false;
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::Files, QDir::Name | QDir::DirsFirst);
    // A folder linked back to one it lies in would list itself without end.
    const QSet<QString> above = foldersAbove(item, path);
    for (const QFileInfo &entry : entries) {
        if (!entry.isDir() || entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String(".."))
            continue;
        // With "/lib/a/back" linked to "/lib", the canonical path is already in the set and the
        // entry is left out. A link to a folder outside this chain is still listed.
        if (above.contains(entry.canonicalFilePath()))
            continue;
        auto *child = new QStandardItem(entry.fileName());
        // The row is attached before the recursion, because foldersAbove climbs through parent()
        // and would otherwise miss the folders above.
        item->appendRow(child);
        addFolderItems(child, path + QLatin1Char('/') + entry.fileName());
    }
    return !entries.isEmpty();
}

void IconSelector::reloadIcons()
{
    // Cleared here and refilled by loadIcons along with the new model, so no text of the previous
    // folder remains. The new model has no current row, so currentSvg is empty until an icon is
    // picked again.
    m_svgCache.clear();
    auto *model = new QStandardItemModel(m_ui->lvIcon);
    loadIcons(model, m_currentFolder);
    QAbstractItemModel *old = m_ui->lvIcon->model();
    m_ui->lvIcon->setModel(model);
    // The list's model is replaced on every resize: the old ones need not pile up.
    if (old && old->parent() == m_ui->lvIcon)
        old->deleteLater();
}

bool IconSelector::loadIcons(QStandardItemModel *model, const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        return false;
    // QDir matches name filters without regard to case unless told otherwise, so "A.SVG" is listed
    // too.
    dir.setNameFilters({QStringLiteral("*.svg")});
    dir.setFilter(QDir::Files);
    QFileInfoList files = dir.entryInfoList();
    // Newest first; files with the same time go by name, which keeps their order the same from one
    // reload to the next.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        if (ta != tb)
            return ta > tb;
        return a.fileName() < b.fileName();
    });
    for (const QFileInfo &info : files) {
        // The pixmap stays transparent when the SVG cannot be parsed. Such a file still gets a row
        // with a blank icon, so it can be selected and deleted.
        QPixmap pixmap(100, 100);
        pixmap.fill(Qt::transparent);
        // Only plain files: a pipe or device named "*.svg" would never end a read.
        if (!info.isFile())
            continue;
        QFile file(path + QLatin1Char('/') + info.fileName());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        file.close();
        const QString text = QString::fromUtf8(bytes);
        // The cache keeps the file's text as read, and currentSvg hands that out; the text
        // filtered in the next step serves the drawing alone.
        m_svgCache.insert(info.fileName(), text);
        QSvgRenderer renderer(com::vorlen::pinwell::ui::basic::svgWithoutFileReads(text));
        if (renderer.isValid()) {
            // The painter ends with this block, before the pixmap is copied into the icon. The
            // drawing area leaves a margin of 5 on each side: 5 + 90 + 5 = 100.
            QPainter painter(&pixmap);
            renderer.render(&painter, QRectF(5, 5, 90, 90));
        }
        model->appendRow(new QStandardItem(QIcon(pixmap), info.fileName()));
    }
    // True as soon as the folder lists a matching file, even if that one could not be opened and
    // has no row.
    return !files.isEmpty();
}

QString IconSelector::currentSvg() const
{
    const QModelIndex current = m_ui->lvIcon->currentIndex();
    if (!current.isValid())
        return QString();
    // Answers from the cache, so a change made to the file on disk shows only after the next
    // reload.
    return m_svgCache.value(current.data(Qt::DisplayRole).toString());
}

QListView *IconSelector::iconListView() const { return m_ui->lvIcon; }

void IconSelector::deleteIcon()
{
    const QModelIndex current = m_ui->lvIcon->currentIndex();
    if (!current.isValid())
        return;
    QFile::remove(m_currentFolder + QLatin1Char('/') + current.data(Qt::DisplayRole).toString());
    // Reloads whether or not the removal worked, so the list shows what is really on disk.
    reloadIcons();
}

void IconSelector::on_pbDir_clicked()
{
    const QString start = ConfigUtil::currentConfig()->props()->svgLibPath();
    const QString chosen = chooseDirectory(start, QStringLiteral("Open Directory"));
    // An empty answer or the folder already in use changes nothing, which spares a reload of the
    // whole tree.
    if (chosen.isEmpty() || chosen == start)
        return;
    // The path must be stored first, since loadLibrary reads it back from the configuration.
    ConfigUtil::currentConfig()->props()->modifySvgLibPath(chosen);
    loadLibrary();
}

void IconSelector::on_pbTree_clicked()
{
    m_ui->tvClass->show();
    m_ui->lvIcon->hide();
}

void IconSelector::on_pbList_clicked()
{
    m_ui->tvClass->hide();
    m_ui->lvIcon->show();
}

void IconSelector::on_tvClass_clicked(const QModelIndex &index)
{
    // A single click folds or unfolds. setupUi turns off the view's own expanding on double click,
    // which leaves the double click for choosing a folder.
    if (m_ui->tvClass->isExpanded(index))
        m_ui->tvClass->collapse(index);
    else
        m_ui->tvClass->expand(index);
}

void IconSelector::on_tvClass_doubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The root row has no parent and so stays out of the list: row "b" below "a" gives [a, b] and
    // the folder "<library>/a/b". A double click on the root gives an empty list and the library
    // folder itself.
    QStringList below;
    for (QModelIndex i = index; i.parent().isValid(); i = i.parent())
        below.prepend(i.data(Qt::DisplayRole).toString());
    m_currentFolder = m_libraryFolder;
    for (const QString &name : below)
        m_currentFolder += QLatin1Char('/') + name;
    reloadIcons();
    m_ui->tvClass->hide();
    m_ui->lvIcon->show();
}

void IconSelector::on_lvIcon_doubleClicked(const QModelIndex &) {}

void IconSelector::on_lvIcon_customContextMenuRequested(const QPoint &pos)
{
    m_iconMenu->popup(m_ui->lvIcon->mapToGlobal(pos));
}

// Accepts a drag whatever it carries, because dropEvent takes the shape from the document's
// selection and not from the drag's data.
void IconSelector::dragEnterEvent(QDragEnterEvent *event) { event->accept(); }

void IconSelector::dropEvent(QDropEvent *)
{
    using namespace com::vorlen::pinwell::doc;
    const QVector<GraphicElement *> selected = SingleDocUtil::currentDocument()->selectedRefList()->list();
    if (selected.size() != 1 || selected.first()->typeCode() != TypeShapeRef)
        return;
    Shape *shape = static_cast<ShapeRef *>(selected.first())->shape();
    // The text is taken before the name is asked for, so nothing of the shape is touched after the
    // dialog.
    const QString svg = shape ? shape->svg() : QString();
    if (svg.isEmpty())
        return;
    const QString name = inputText(QStringLiteral("输入文件名"), QStringLiteral("文件名"),
                                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    if (!com::vorlen::pinwell::ui::crud::isPlainFileName(name))
        return;
    // The name is completed here, so "a" becomes "a.svg" in the folder now shown. Truncate
    // replaces a file that already has this name.
    QFile file(m_currentFolder + QLatin1Char('/') + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(svg.toUtf8());
    file.close();
    reloadIcons();
}

void IconSelector::resizeEvent(QResizeEvent *event)
{
    CustomWidget::resizeEvent(event);
    // A resize thus reads the folder from disk again and leaves the list without a current icon.
    reloadIcons();
}

void IconSelector::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange)
        setWindowOpacity(isActiveWindow() ? 1.0 : 0.5);
    CustomWidget::changeEvent(event);
}

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

namespace {
// This object stays once made, while the window can go with its main window. The QPointer below
// then turns null by itself, and the next instance() call makes a new window.
SvgIconUtil *svgIconUtilSingleton = nullptr;
QPointer<IconSelector> &selectorSlot()
{
    static QPointer<IconSelector> slot;
    return slot;
}
} // namespace

SvgIconUtil::SvgIconUtil() = default;

SvgIconUtil *SvgIconUtil::instance()
{
    if (!svgIconUtilSingleton)
        svgIconUtilSingleton = new SvgIconUtil();
    // The window goes with the main window that holds it; a later window gets a new one.
    QPointer<IconSelector> &slot = selectorSlot();
    if (!slot)
        ownedToolWindow(slot)->loadLibrary();
    return svgIconUtilSingleton;
}

void SvgIconUtil::showWindow(bool visible) { showToolWindow(selectorSlot(), visible); }

// Null while there is no window, so callers have to test it or go through instance() first.
IconSelector *SvgIconUtil::selector() const { return selectorSlot(); }

bool isPlainFileName(const QString &name)
{
    // "a/b" and ".." are refused, while "a.b" and "..a" pass, since they name an entry in the
    // folder itself.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
