// Keeping the document and the configuration in step with what the user does: the ten default
// relation layers of a new document and "config.json" at start (InitRelationLayers), the change
// listeners with their coalesced refreshes (DocDataChanged), and the save five seconds after the
// latest change (AutoSave).
#pragma once

#include "shell/modules/featuremodule.h"
#include "docmodel/framework/operation.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <functional>

class MainWindow;

namespace com { namespace vorlen { namespace doc {
class NewDocumentElement;
}}} // namespace com::vorlen::doc

namespace com { namespace vorlen { namespace pinwell { namespace doc {

class InitRelationLayers : public FeatureModule {};
class DocDataChanged : public FeatureModule {};
class AutoSave : public FeatureModule {};

extern InitRelationLayers *initRelationLayersModule;
extern DocDataChanged *docDataChangedModule;
extern AutoSave *autoSaveModule;

void registerInitRelationLayers();
void registerDocDataChanged();
void registerAutoSave();

// Work posted and not run yet; each flag keeps one piece of its kind in the queue.
class DocDataChangedCtx : public QObject {
public:
    bool configSavePosted = false;
    bool refreshPosted = false;
    // The document changed since the panels were last built: the posted refresh has work.
    bool refreshDue = false;
    // An outline element changed since the last refresh.
    bool outlineRefreshPending = false;
    // Scopes of EditSurvivesConfigChanges now open.
    int editKeepingScopes = 0;
    // Scopes of DocChangesHeld now open, and those of them that hold the updates too.
    int changesHeldScopes = 0;
    int updatesHeldScopes = 0;
};

// While one lives, the document's changes are told once each when the last scope ends: "the
// document changed" once, and each element updated meanwhile once, if it is still in the
// document then. For a step that removes many elements at once: what it goes on to remove is not
// re-measured on the way (a note fitted to its text as its links go, and that fitting recorded),
// and the listeners hear of the step once instead of once per element. Without `updates`, only
// "the document changed" is held (a replay, whose updates must be heard while it replays). Scopes
// nest.
class DocChangesHeld {
public:
    explicit DocChangesHeld(bool updates = true);
    ~DocChangesHeld();
    DocChangesHeld(const DocChangesHeld &) = delete;
    DocChangesHeld &operator=(const DocChangesHeld &) = delete;

private:
    bool m_updates;
};

// While one lives, a recorded change of the configuration leaves a running in-place edit alone;
// it is still recorded and "config.json" is still saved. For changes the program makes by
// itself while the user may be typing (hiding the z-order numbers again a few seconds after a
// step, scrolling to a located text), which must not end the edit as a change of a setting by
// the user does. Scopes nest.
class EditSurvivesConfigChanges {
public:
    EditSurvivesConfigChanges();
    ~EditSurvivesConfigChanges();
    EditSurvivesConfigChanges(const EditSurvivesConfigChanges &) = delete;
    EditSurvivesConfigChanges &operator=(const EditSurvivesConfigChanges &) = delete;
    // Whether a scope is open now.
    static bool active();
};

class AutoSaveCtx : public QObject {
public:
    // Milliseconds since the epoch of the latest request (-1: none): only the request carrying it
    // may save.
    qint64 lastRequestTime = -1;
    // One delayed call is in the queue: later requests only move lastRequestTime, and the call
    // waits out the latest of them before it saves.
    bool requestPosted = false;
    // The property panels' colour dialog is open; auto-save waits meanwhile, as it does while
    // any modal box of the shell's helpers is open.
    bool dialogOpen = false;
    // An auto-save is writing the document's text (between the window's events) or its file (on
    // a thread of its own); another waits until it is done, as it waits for any other save.
    bool saving = false;
    // About how long one slice of a save's text may take (docsaving.h); tests make it a slice an
    // element.
    int sliceMs = 15;
    // The pause after each slice: the window's thread waits for its events in it, so that a long
    // save is never one unbroken busy stretch; tests that run a clock of their own make it 0.
    int sliceGapMs = 1;
    // The clock and the delayed call that auto-save and the slices of every save use; tests
    // replace them.
    std::function<qint64()> now;
    std::function<void(std::function<void()>, int)> postDelayed;
    AutoSaveCtx();
};

// Created at load.
DocDataChangedCtx *docDataChangedCtx();
AutoSaveCtx *autoSaveCtx();

// The ten default layer colours, new on every call; the caller owns them.
QList<QColor *> defaultLayerPalette();

void loadOrCreateConfig();
void createDefaultLayers();
void installChangeListeners(MainWindow *window);
void markDocumentChanged(MainWindow *window, ::com::vorlen::doc::NewDocumentElement *element,
                         ::com::vorlen::doc::OperationType type);
void refreshAfterDocumentChange(MainWindow *window);
void configChangeListener(MainWindow *window, ::com::vorlen::doc::NewDocumentElement *element,
                          ::com::vorlen::doc::OperationType type);
void saveConfigDeferred(MainWindow *window);
void requestAutoSave(MainWindow *window, bool modified);
void scheduleAutoSave();
void runAutoSave(qint64 requestTime);
// A save of the document failed with no change made since it began: the auto-save that the
// same changes asked for would only fail again and say so a second time, so it is dropped; the
// next change asks again.
void dropAutoSaveRequest();
// The save of an auto-save (docsaving.h): the text is written a slice at a time between the
// window's events and the file on another thread, with the same ".bak" copy and atomic write as
// a save. A change made while the text is written abandons it (the change asks for the next
// auto-save), as does a save the user asks for meanwhile; one made while the file is written
// leaves the document modified.
void startAutoSaveWrite(const QString &path);

// The canvas keeps a picture per shape placement under the handle in "pixmap"; it installs how a
// handle is freed. Without one a dropped handle is only forgotten.
void setCachedPictureRelease(std::function<void(quint64)> release);

}}}} // namespace com::vorlen::pinwell::doc
