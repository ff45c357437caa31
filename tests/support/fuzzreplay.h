// The inputs of the fuzz targets as rows of a data-driven test: one row per file of each named
// folder under fuzz/ (the inputs a target starts from, those that once made it fail).
#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtTest>

namespace fuzzreplay {

// Adds the column "file" and the rows; a folder that is missing fails the data function.
inline void addInputs(const QStringList &folders)
{
    QTest::addColumn<QString>("file");
    for (const QString &folder : folders) {
        const QDir dir(QStringLiteral(PINWELL_SOURCE_DIR "/fuzz/") + folder);
        QVERIFY2(dir.exists(), qPrintable(dir.path()));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(folder + "/" + name)) << dir.filePath(name);
    }
}

inline QByteArray contents(const QString &file)
{
    QFile input(file);
    return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
}

} // namespace fuzzreplay
