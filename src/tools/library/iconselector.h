// The shape library "图形库": a folder of "*.svg" files (the configuration's svgLibPath) shown as a
// tree of its subfolders and, for one chosen folder, as a grid of 100 x 100 icons. An icon dragged
// onto the canvas becomes a shape there; a shape dropped on the window (the one selected shape of
// the document) is saved into the chosen folder under a name the user gives. The folder may hold
// files from anywhere: an icon never makes the program read a file its SVG names, and a name
// typed for a new file never leads out of the folder.
#pragma once

#include "shell/ui/customwidget.h"

#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QString>

class QHBoxLayout;
class QListView;
class QMenu;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class QVBoxLayout;

struct Ui_IconSelector {
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *pbDir = nullptr;
    QPushButton *pbTree = nullptr;
    QTreeView *tvClass = nullptr;
    QPushButton *pbList = nullptr;
    QListView *lvIcon = nullptr;
    void setupUi(QWidget *w);
    void retranslateUi(QWidget *w);
};

class IconSelector : public CustomWidget {
    Q_OBJECT
public:
    explicit IconSelector(QWidget *parent = nullptr);
    ~IconSelector() override;

    // The folder tree and the icon list built again from svgLibPath, the library's root chosen.
    void loadLibrary();
    // The icon list of the current folder read again.
    void reloadIcons();
    // The subfolders of `path` below `item`, by name (case-sensitive), recursively; false when
    // the folder is missing or empty.
    bool addFolderItems(QStandardItem *item, const QString &path);
    // The folder's "*.svg" files (any case), newest first, into `model` and the SVG cache; false
    // when there is none or the folder is missing.
    bool loadIcons(QStandardItemModel *model, const QString &path);
    // The text of the icon current in the list; empty without one.
    QString currentSvg() const;
    QListView *iconListView() const;
    // "删除": the current icon's file removed from disk, without asking.
    void deleteIcon();

    QString libraryFolder() const { return m_libraryFolder; }
    QString currentFolder() const { return m_currentFolder; }
    const Ui_IconSelector *form() const { return m_ui; }
    QMenu *iconMenu() const { return m_iconMenu; }

public slots:
    void on_pbDir_clicked();
    void on_pbTree_clicked();
    void on_pbList_clicked();
    void on_tvClass_clicked(const QModelIndex &index);
    void on_tvClass_doubleClicked(const QModelIndex &index);
    void on_lvIcon_doubleClicked(const QModelIndex &index);
    void on_lvIcon_customContextMenuRequested(const QPoint &pos);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Ui_IconSelector *m_ui;
    QString m_libraryFolder;
    QString m_currentFolder;
    // File name (with its extension) of each listed icon to the file's text.
    QMap<QString, QString> m_svgCache;
    QMenu *m_iconMenu;
};

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

class SvgIconUtil : public QObject {
    Q_OBJECT
public:
    // Made on the first call with its window: a hidden tool window of the main window, its
    // library already loaded.
    static SvgIconUtil *instance();
    // Shows the window at its remembered place and activates it; false hides it.
    virtual void showWindow(bool visible);
    IconSelector *selector() const;

private:
    SvgIconUtil();
};

// A name typed for a new library file that stays inside the folder: not empty, no "/", not "."
// or "..".
bool isPlainFileName(const QString &name);

}}}}} // namespace com::vorlen::pinwell::ui::crud
