// Helpers of the tests of versioned element files: whole-file reads and writes, and the version
// notices the loaders give.
#pragma once

#include <QFile>
#include <QStringList>
#include <QtTest>

#include "shell/events/docevents.h"

namespace filetesting {

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// The texts of the version notices heard since the last clear; it starts listening on first use.
inline QStringList &versionErrors()
{
    static QStringList *heard = [] {
        auto *list = new QStringList();
        com::vorlen::pinwell::OnVersionError::handlers().append([list](QString text) { list->append(text); });
        return list;
    }();
    return *heard;
}

} // namespace filetesting
