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
