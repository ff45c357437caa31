// What the fuzz target and the corpus test do with one input: load it as a document file and,
// when it loads, save the document and load it back, which must give the same content.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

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

} // namespace draftcheck
