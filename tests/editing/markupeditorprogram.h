// What the program tests around the markup editor ("标记编辑器") share: the editor opened by a
// double click on a markup note and put where it covers none of the notes, typing at the end of
// its source, the find window ("查找") opened beside it and filled in, and a wait for the note
// texts of the saved file.
#pragma once

#include "interaction/programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace markupeditorprogram {

// In the find window's coordinates: the centres of its two fields and of its buttons.
const QPoint FindField(80 + 125, 20 + 15);
const QPoint ReplaceField(80 + 125, 60 + 15);
const QPoint NextButton(370 + 46, 30 + 14);
const QPoint ReplaceButton(370 + 46, 120 + 14);
const QPoint ReplaceAllButton(370 + 46, 200 + 14);

// In the editor's coordinates: a point of the source field.
const QPoint InTheSource(400, 250);

// Where the editor and the find window are put, on the screen, below the documents' notes.
const QPoint EditorPlace(700, 450);
const QPoint FindPlace(50, 600);

// Double-clicks the document point (inside a markup note) and waits for the editor; its id, or
// empty. The editor is moved off the main window, where the window manager puts it first.
inline QString openEditor(const XSession &x, ProgramRun &run, const QString &window, const QPoint &inTheNote)
{
    if (!programdocument::pointTo(x, window, inTheNote.x(), inTheNote.y())
        || !x.run({"click", "--repeat", "2", "--delay", "80", "1"}))
        return QString();
    const QString editor = run.waitForWindow("标记编辑器");
    if (editor.isEmpty()
        || !x.run({"windowmove", "--sync", editor, QString::number(EditorPlace.x()), QString::number(EditorPlace.y())}))
        return QString();
    return editor;
}

// Types plain letters at the end of the editor's source (a click into it first: keys typed before
// the window has its focus are lost).
inline bool typeAtTheEnd(const XSession &x, ProgramRun &run, const QString &editor, const QString &text)
{
    return x.run({"windowactivate", "--sync", editor}) && x.clickAt(editor, InTheSource)
           && run.keys(editor, {"ctrl+End"}) && run.type(text);
}

// Ctrl+F in the main window, the pointer on empty canvas; the find window's id, put beside the
// editor, or empty.
inline QString openFindWindow(const XSession &x, ProgramRun &run, const QString &window)
{
    if (!x.run({"mousemove", "--window", window, "--sync", "900", "600"}) || !run.keys(window, {"ctrl+f"}))
        return QString();
    const QString search = run.waitForWindow("查找", 30000);
    if (search.isEmpty()
        || !x.run({"windowmove", "--sync", search, QString::number(FindPlace.x()), QString::number(FindPlace.y())}))
        return QString();
    return search;
}

// Types the find text and the replacement into the find window, a click into each field first.
inline bool fillFindWindow(const XSession &x, ProgramRun &run, const QString &search, const QString &find,
                           const QString &replace)
{
    return x.run({"windowactivate", "--sync", search}) && x.clickAt(search, FindField) && run.type(find)
           && x.clickAt(search, ReplaceField) && run.type(replace);
}

// Waits until the file holds exactly these note texts, in any order; what it holds in `saved`.
inline bool waitForSavedTexts(const QString &path, QStringList expected, QStringList *saved, int timeoutMs = 60000)
{
    expected.sort();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        *saved = programdocument::savedTexts(path);
        saved->sort();
        if (*saved == expected)
            return true;
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(500);
    }
}

} // namespace markupeditorprogram
