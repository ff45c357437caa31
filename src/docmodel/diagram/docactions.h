// The document commands: new, open, save and save as. Each is a resident feature module that
// waits on its request event; they talk to the rest of the program only through events, the
// document utility and the configuration.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QObject>
#include <QString>

class MainWindow;

namespace com { namespace vorlen { namespace pinwell { namespace ui {

// The result of one file dialog.
class FileSelectInfo : public QObject {
public:
    bool chosen = false;
    QString path;
};

class NewDoc : public FeatureModule {};
class LoadDoc : public FeatureModule {};
class SaveDoc : public FeatureModule {};
class SaveAsDoc : public FeatureModule {};

// The module pointers: null while the module does not exist.
extern NewDoc *newDocModule;
extern LoadDoc *loadDocModule;
extern SaveDoc *saveDocModule;
extern SaveAsDoc *saveAsDocModule;

void registerNewDoc();
void registerLoadDoc();
void registerSaveDoc();
void registerSaveAsDoc();

// While one lives, "保存" and "另存" do not wait for the document to be written: they return at
// once, the text is written between the window's events and the file on a thread of its own
// (docsaving.h), and the title, the recent files and "保存失败！" follow when it is done. Without
// one (the unsaved-changes question's "保存", say) a save runs to its end before the action
// returns, saves under way first. The menu entries and Ctrl+S open one. Scopes nest.
class SaveWithoutWaiting {
public:
    SaveWithoutWaiting();
    ~SaveWithoutWaiting();
    SaveWithoutWaiting(const SaveWithoutWaiting &) = delete;
    SaveWithoutWaiting &operator=(const SaveWithoutWaiting &) = delete;
    static bool active();
};

// The document has changes that are not saved, or a save is under way: what replaces the
// document or ends the program asks first.
bool documentUnsaved();

void newDocumentAction(MainWindow *window);
// An empty path asks for the file.
void openDocumentAction(MainWindow *window, const QString &path);
void saveDocumentAction(MainWindow *window);
void saveDocumentAsAction(MainWindow *window);

// The document file's state as the actions leave it: the name and path of the file ("未命名" and
// empty for a new document) and whether the document is a new one.
class FunctionContext {
public:
    int mode = 3;
    QString docName = QStringLiteral("未命名");
    QString docPath;
    bool newDocument = false;
};
class Npc : public QObject {
public:
    FunctionContext function;
    // After a successful open or save: the document is the file at path.
    void fileInUse(const QString &path);
};
// Created at load.
Npc *npc();

}}}} // namespace com::vorlen::pinwell::ui

namespace com { namespace vorlen { namespace pinwell { namespace doc {

// The view of the configuration ("centerX", "centerY", "zoom") copied into the document's
// style, recorded, before every save.
void copyViewIntoDocument();

}}}} // namespace com::vorlen::pinwell::doc
