// Find and replace over the texts of every note of the document. The window's buttons fire
// events; the module SearchNote answers them while a search is open (from the find action until
// the window closes). The context keeps the settings of the last search and its results.
//
// While a search is open, every reported change of a live element searches again at once, inside
// the operation that made the change. So an operation takes what it needs out of a result (note,
// start, end) before it changes anything or fires an event, and never touches it afterwards.
#pragma once

#include "docmodel/diagram/placements.h"
#include "shell/modules/featuremodule.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class MainWindow;

namespace com { namespace vorlen { namespace pinwell {
namespace ui { namespace basic {

class SearchWindow;

// One match: start and end are indexes into the note's text, end exclusive. `order` is the
// placement's position in the document when it was searched, to find the place again. A
// placement removed from the document is deleted, so the result forgets it.
class FoundDesc : public QObject {
public:
    FoundDesc(doc::NoteRef *noteRef, int start, int end, int order)
        : noteRef(noteRef), start(start), end(end), order(order)
    {
    }
    QPointer<doc::NoteRef> noteRef;
    int start;
    int end;
    int order;
};

class SearchNoteCtx : public QObject {
public:
    int index = -1;
    QString findText;
    QString replaceText;
    // 0 contains, 1 starts with, 2 ends with, 3 whole text.
    int findOption = 0;
    bool ignoreCase = false;
    // Stored and compared, but every note is searched either way.
    bool selectionOnly = false;
    QVector<FoundDesc *> found;
    MainWindow *mainWindow = nullptr;
    // Made once; the main window owns it once shown.
    QPointer<SearchWindow> window;
    // Set while this module changes notes itself: it searches once when done instead of after
    // every recorded step.
    bool changing = false;
    // Counts the searches, so that a step can tell its results were replaced under it.
    int generation = 0;

    ~SearchNoteCtx() override;
    virtual void clearFound();
    // Made on first use, without a parent.
    virtual SearchWindow *searchWindow();
};
SearchNoteCtx *searchNoteCtx();

// The matches of `pattern` in `text` as (start, end) pairs, by find option; case-insensitive
// matching compares the note's own characters, so positions always index `text`.
QVector<QPair<int, int>> findMatches(const QString &text, const QString &pattern, int option, bool ignoreCase);

class SearchNote : public FeatureModule {
public:
    // The window's current settings differ from those of the last search (the replacement
    // text does not count).
    static bool isSearchChanged();
    // Reads the window's settings into the context and searches every placed note; index -1.
    static void searchNotes();
    // Opens the current match: a plain note in place, a markup note in the markup editor.
    static void showCurrentFound(MainWindow *window, bool forward = true);
    // Replaces the current match in its note's text; true when the text changed.
    static bool replaceCurrentFound();
    // Whether the result still names a placed note whose text holds the match there.
    static bool holds(const FoundDesc *found);

    static void findNextFound(MainWindow *window);
    static void findPrevFound(MainWindow *window);
    static void replaceFound(MainWindow *window);
    static void replaceAndFindNext(MainWindow *window);
    static void replaceAllFound(MainWindow *window);
    static void selectAllFound(MainWindow *window);
    static void openSearchWindow(MainWindow *window);
    static void documentChanged(doc::SingleDocDocumentElement *element);
};
extern SearchNote *searchNoteModule;

void registerSearchNote();

}} // namespace ui::basic
}}} // namespace com::vorlen::pinwell
