// What the program tests of the canvas share: the view of their documents, a document of notes
// saved in it, the pointer moved to a document point of the program's window, and every note
// placement's bound read back, by its note's text, from the document the program saved.
#pragma once

#include <QMap>
#include <QRect>
#include <QVector>
#include <QString>
#include <QStringList>

#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "support/xsession.h"

namespace programdocument {

// The documents' view: origin at window (100, 200), 1:1.
const int OriginX = 100;
const int OriginY = 200;

// A pointer move to the window point that shows document point (dx, dy).
inline bool pointTo(const XSession &x, const QString &window, int dx, int dy)
{
    return x.run({"mousemove", "--window", window, "--sync", QString::number(OriginX + dx), QString::number(OriginY + dy)});
}

// Saves a document in the tests' view whose plain notes with the given texts stand at the places.
inline bool saveNotes(const QString &path, const QVector<QRect> &places, const QStringList &texts)
{
    using namespace canvastest;
    Canvas c;
    c.root->props()->setCX(OriginX);
    c.root->props()->setCY(OriginY);
    c.root->props()->setZm(100);
    for (int i = 0; i < places.size() && i < texts.size(); ++i) {
        const QRect &r = places[i];
        c.noteAt(r.x(), r.y(), r.width(), r.height(), texts.at(i))->setUseDefaultStyle(true);
    }
    return SingleDocUtil::instance()->save(path);
}

// The same with the texts "一", "二", "三", ….
inline bool saveNotes(const QString &path, const QVector<QRect> &places)
{
    QStringList texts;
    for (const QChar ch : QString::fromUtf8("一二三四五六七八九"))
        texts << QString(ch);
    return saveNotes(path, places, texts);
}

// Saves a document in the tests' view of one markup note with the text at the place.
inline bool saveMarkupNote(const QString &path, const QRect &place, const QString &text)
{
    using namespace canvastest;
    Canvas c;
    c.root->props()->setCX(OriginX);
    c.root->props()->setCY(OriginY);
    c.root->props()->setZm(100);
    NoteRef *n = c.noteAt(place.x(), place.y(), place.width(), place.height(), text);
    n->setUseDefaultStyle(true);
    n->setTextMode(1);
    return SingleDocUtil::instance()->save(path);
}

// Saves a document in the tests' view of notes with the texts at the places; those whose flag is
// set are markup notes.
inline bool saveMixedNotes(const QString &path, const QVector<QRect> &places, const QStringList &texts,
                           const QVector<bool> &markup)
{
    using namespace canvastest;
    Canvas c;
    c.root->props()->setCX(OriginX);
    c.root->props()->setCY(OriginY);
    c.root->props()->setZm(100);
    for (int i = 0; i < places.size() && i < texts.size(); ++i) {
        const QRect &r = places[i];
        NoteRef *n = c.noteAt(r.x(), r.y(), r.width(), r.height(), texts.at(i));
        n->setUseDefaultStyle(true);
        if (markup.value(i))
            n->setTextMode(1);
    }
    return SingleDocUtil::instance()->save(path);
}

// "left,top,width,height" by text; empty when the file cannot be read.
inline QMap<QString, QString> savedBounds(const QString &path)
{
    using namespace canvastest;
    QMap<QString, QString> bounds;
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return bounds;
    for (NoteRef *n : SingleDocUtil::currentDocument()->noteRefList()->list())
        bounds[n->note() ? n->note()->text() : QString()] = rectText(n->bound());
    return bounds;
}

// The notes' texts in the order the file keeps them; "unreadable" when it cannot be read.
inline QStringList savedTexts(const QString &path)
{
    using namespace canvastest;
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return {QStringLiteral("unreadable")};
    QStringList texts;
    for (NoteRef *n : SingleDocUtil::currentDocument()->noteRefList()->list())
        texts << (n->note() ? n->note()->text() : QString());
    return texts;
}

} // namespace programdocument
