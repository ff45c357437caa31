// Saves of the current document that do not hold up the window: its text is written a slice at a
// time between the window's events, and the file (with the ".bak" copy of the previous one) on a
// thread of its own, with the bytes, copy and atomic write of a save at once.
// Saves go one at a time, in the order they were asked for.
#pragma once

#include "docmodel/framework/newdeutil.h"

#include <QString>
#include <functional>

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using WriteOutcome = ::com::vorlen::doc::NewDeUtil::WriteOutcome;

struct DocumentSave {
    QString path;
    // An auto-save: a save the user asks for makes one whose text is still being written give
    // way (it would write what the user's save writes).
    bool automatic = false;
    // A file another program changed since this window read or wrote it is left alone (the
    // outcome is ChangedElsewhere); false writes over it.
    bool keepChangedFile = true;
    // What a change of the document while its text is written does: the text is begun again
    // (a save the user asked for), or the save is given up (auto-save, which the change asks
    // for again).
    bool restartOnChange = true;
    // On the window's thread once the file is written or could not be: how it went, and whether
    // the document is still the one written (the same document, unchanged since its text).
    std::function<void(WriteOutcome, bool unchanged)> done;
    // Instead of `done`, when the save was given up before its file was written: the document
    // changed (without restartOnChange), was replaced by another, or an asked-for save took
    // the auto-save's place.
    std::function<void()> givenUp;
};

// Puts a save in line; it starts at once when no other is under way.
void startDocumentSave(DocumentSave save);
// Runs `action` once the saves now in line have ended, unless the document has been replaced
// by then. An action of the same `kind` already waiting is not added again.
void afterDocumentSaves(const QString &kind, std::function<void()> action);
// Whether a save (or an action after the saves) is under way or waiting.
bool documentSaveUnderWay();
// Gives up an auto-save whose text is still being written (an asked-for save follows).
void giveUpAutoSaveText();
// Brings every save in line to its end now, on this thread, with what follows from each.
void finishDocumentSaves();

}}}} // namespace com::vorlen::pinwell::doc
