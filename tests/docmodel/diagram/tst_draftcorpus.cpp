// The fuzz target's inputs replayed through the document reader: the starting documents (saved
// files, which must load and come back the same) and every input that once crashed the reader
// (which must load or be refused, and come back the same when they load).
#include <QtTest>

#include <QDir>
#include <QTemporaryDir>

#include "../../../fuzz/draftcheck.h"

class TestDraftCorpus : public QObject {
    Q_OBJECT

    static void addFolder(const QString &folder, bool mustLoad)
    {
        const QDir dir(QStringLiteral(PINWELL_SOURCE_DIR "/fuzz/") + folder);
        QVERIFY2(dir.exists(), qPrintable(dir.path()));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            const QString row = folder + "/" + name;
            QTest::newRow(qPrintable(row)) << dir.filePath(name) << mustLoad;
        }
    }

private slots:
    void replay_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("mustLoad");
        addFolder("corpus/draft", true);
        addFolder("crashes/draft", false);
    }
    void replay()
    {
        QFETCH(QString, file);
        QFETCH(bool, mustLoad);
        QFile input(file);
        QVERIFY(input.open(QIODevice::ReadOnly));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        bool loaded = false;
        const QByteArray bytes = input.readAll();
        const QString fault = draftcheck::check(bytes, dir.path(), &loaded);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QString differs = draftcheck::compareReaders(bytes, dir.path());
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        if (mustLoad)
            QVERIFY(loaded);
    }
};

QTEST_GUILESS_MAIN(TestDraftCorpus)
#include "tst_draftcorpus.moc"
