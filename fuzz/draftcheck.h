// What the fuzz target and the corpus tests do with one input: load it as a document file and,
// when it loads, save the document and load it back, which must give the same content; and read
// it with both readers, which must answer alike.
#pragma once

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QString>

#include "shell/events/docevents.h"

#include "docmodel/diagram/singledocutil.h"
#include "docmodel/framework/treejson.h"

namespace draftcheck {

using com::vorlen::pinwell::doc::SingleDocUtil;

inline QJsonValue currentContent()
{
    SingleDocUtil *util = SingleDocUtil::instance();
    return treejson::withoutPropertyIds(util->singleDocToJson(SingleDocUtil::currentDocument()));
}

// Loads `bytes` as a document file written into `dir`. Sets `loaded` to whether the document
// took it. Returns an empty text when all went as it should, else what went wrong.
inline QString check(const QByteArray &bytes, const QString &dir, bool *loaded)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    const QString input = QDir(dir).filePath(QStringLiteral("input.draft"));
    const QString again = QDir(dir).filePath(QStringLiteral("again.draft"));
    QFile::remove(input + QStringLiteral(".bak"));
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return QStringLiteral("cannot write the input file");
    }
    *loaded = util->load(input);
    if (!*loaded)
        return QString();
    const QJsonValue first = currentContent();
    if (!util->save(again))
        return QStringLiteral("the loaded document does not save");
    if (!util->load(again))
        return QStringLiteral("the saved document does not load");
    if (currentContent() != first)
        return QStringLiteral("the saved document loads with another content");
    return QString();
}

// What one reader made of a file: the document as saved JSON, or a refusal with or without the
// version notice.
struct Outcome {
    bool loaded = false;
    int notices = 0;
    QByteArray json;
    bool operator==(const Outcome &o) const { return loaded == o.loaded && notices == o.notices && json == o.json; }
    QString describe() const
    {
        return loaded ? QStringLiteral("loaded (%1 bytes of JSON)").arg(json.size())
                      : QStringLiteral("refused with %1 version notices").arg(notices);
    }
};

inline Outcome readWith(com::vorlen::doc::NewDeUtil::FileParser parser, const QString &path)
{
    static int notices = 0;
    static const bool listening = [] {
        com::vorlen::pinwell::OnVersionError::handlers().append([](QString) { ++notices; });
        return true;
    }();
    Q_UNUSED(listening)
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    notices = 0;
    util->fileParser = parser;
    Outcome o;
    o.loaded = util->load(path);
    util->fileParser = com::vorlen::doc::NewDeUtil::FileParser::Streaming;
    o.notices = notices;
    if (o.loaded)
        o.json = QJsonDocument(util->singleDocToJson(SingleDocUtil::currentDocument()).toObject())
                     .toJson(QJsonDocument::Compact);
    return o;
}

// Reads `bytes` as a document file in `dir` with the streaming reader and with the QJsonDocument
// one it replaced. Empty when both answer alike (the same document to the byte, or the same
// refusal), else how they differ. Sets `loaded` to whether the document loaded.
inline QString compareReaders(const QByteArray &bytes, const QString &dir, bool *loaded = nullptr)
{
    const QString path = QDir(dir).filePath(QStringLiteral("readers.draft"));
    QFile::remove(path + QStringLiteral(".bak"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return QStringLiteral("cannot write the input file");
    }
    const Outcome reference = readWith(com::vorlen::doc::NewDeUtil::FileParser::QtTree, path);
    const Outcome streamed = readWith(com::vorlen::doc::NewDeUtil::FileParser::Streaming, path);
    if (loaded)
        *loaded = reference.loaded;
    if (reference == streamed)
        return QString();
    return QStringLiteral("QJsonDocument: %1; streaming: %2").arg(reference.describe(), streamed.describe());
}

} // namespace draftcheck
