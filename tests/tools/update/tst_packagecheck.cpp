// The checks an update package must pass: its Ed25519 signature, the entry names exactly as the
// archive stores them, and the rule that keeps every name inside the folder it is unpacked into.
#include "tools/update/packagecheck.h"
#include "updatefixture.h"

#include <QtTest>

using namespace com::vorlen::pinwell::update;
using updatetest::Entry;
using updatetest::Signer;

// Checks the three functions an update package goes through, without a window. signatureVerifies()
// and isContainedEntryName() are fed from tables in which rows that must pass stand beside rows
// that must fail. zipEntryNames() reads archives built in memory by updatetest::makeZip(), some of
// them then changed at chosen bytes, so the offsets used here follow the zip format's end record
// and directory entries. A name such as "../upgrade.bat" is expected back unchanged from the
// reader, because the rule on names can only refuse what it gets to see.
class TestPackageCheck : public QObject {
    Q_OBJECT

private slots:
    void signature_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("verifies");
        const Signer maker;
        // A signer with another key, used both for a wrong key and for a signature made by someone
        // else.
        const Signer other(9);
        const QByteArray package("PK package bytes");
        const QByteArray good = maker.sign(package);
        QByteArray flippedData = package;
        flippedData[3] = char(flippedData[3] ^ 1);
        // The signature is Base64 text. It is decoded before the flip so that the result is still
        // valid Base64 and fails for its content, not for its form.
        QByteArray flippedSignature = QByteArray::fromBase64(good);
        flippedSignature[10] = char(flippedSignature[10] ^ 1);
        QTest::newRow("good") << package << good << maker.publicKeyBase64() << true;
        // A signature read from a text file may end with a line break, which must not spoil it.
        QTest::newRow("line end after the signature") << package << good + "\r\n" << maker.publicKeyBase64() << true;
        QTest::newRow("empty package signed") << QByteArray() << maker.sign(QByteArray()) << maker.publicKeyBase64()
                                              << true;
        QTest::newRow("a data byte flipped") << flippedData << good << maker.publicKeyBase64() << false;
        QTest::newRow("a signature byte flipped") << package << flippedSignature.toBase64() << maker.publicKeyBase64()
                                                  << false;
        QTest::newRow("another key") << package << good << other.publicKeyBase64() << false;
        QTest::newRow("signed by another key") << package << other.sign(package) << maker.publicKeyBase64() << false;
        QTest::newRow("no key") << package << good << QString() << false;
        // An Ed25519 public key has 32 bytes, so this one decodes well but is one byte short.
        QTest::newRow("key of 31 bytes") << package << good << QString(QByteArray(31, 'k').toBase64()) << false;
        QTest::newRow("key not Base64") << package << good << QString("not*base64*at*all*") << false;
        QTest::newRow("no signature") << package << QByteArray() << maker.publicKeyBase64() << false;
        // An Ed25519 signature has 64 bytes; 63 of them must be refused.
        QTest::newRow("signature cut short") << package << QByteArray::fromBase64(good).left(63).toBase64()
                                             << maker.publicKeyBase64() << false;
        // Qt's Base64 decoder skips foreign characters by default, which would turn this back into
        // the good signature. The row demands strict decoding.
        QTest::newRow("signature not Base64") << package << QByteArray("!!" + good) << maker.publicKeyBase64()
                                              << false;
    }
    void signature()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, signature);
        QFETCH(QString, key);
        QFETCH(bool, verifies);
        QCOMPARE(signatureVerifies(data, signature, key), verifies);
    }

    // The stored names, not the ones a reader tidies up: "../x" stays "../x".
    void entryNames()
    {
        const QByteArray zip = updatetest::makeZip({{Entry::Folder, "a/", {}},
                                                    {Entry::File, "a/b.txt", "hello"},
                                                    {Entry::File, "../upgrade.bat", "x"},
                                                    {Entry::File, "/abs/x", "y"},
                                                    {Entry::Link, "lnk", "/etc"},
                                                    {Entry::File, QString::fromUtf8("文档/说明.txt"), "z"}});
        QStringList names;
        QVERIFY(zipEntryNames(zip, &names));
        QCOMPARE(names, (QStringList{"a/", "a/b.txt", "../upgrade.bat", "/abs/x", "lnk",
                                     QString::fromUtf8("文档/说明.txt")}));
        // with a comment after the directory, as archivers may add
        QByteArray commented = zip;
        // Finds the end record, which closes the archive after the directory; the search runs from
        // the back for that reason.
        const int end = commented.lastIndexOf(QByteArray("PK\x05\x06", 4));
        QVERIFY(end >= 0);
        // Byte 20 of the end record is the low byte of the comment length, set to 5 for "hello".
        // The record is then no longer the last 22 bytes, so the reader has to look further back
        // for it.
        commented[end + 20] = 5;
        commented += "hello";
        QVERIFY(zipEntryNames(commented, &names));
        QCOMPARE(names.size(), 6);
    }

    void unreadableArchives_data()
    {
        QTest::addColumn<QByteArray>("archive");
        const QByteArray zip = updatetest::makeZip({{Entry::File, "a.txt", "hello"}});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not an archive") << QByteArray(300, 'x');
        // An end record without a comment is 22 bytes long. It announces a directory that is not
        // there.
        QTest::newRow("end record only") << zip.right(22);
        // Drops the last 30 bytes and puts the 22 of the end record back, so the last 8 bytes of
        // the directory are lost.
        QTest::newRow("cut inside the directory") << zip.left(zip.size() - 30) + zip.right(22);
        QByteArray wrongOffset = zip;
        // The directory offset takes bytes 16 to 19 of the end record, lowest first. The third
        // byte from the end is byte 19, so the offset becomes at least 0xff000000.
        wrongOffset[wrongOffset.size() - 3] = char(0xff);
        QTest::newRow("directory offset past the end") << wrongOffset;
        QByteArray longName = zip;
        const int entry = longName.indexOf(QByteArray("PK\x01\x02", 4));
        // Bytes 28 and 29 of a directory entry hold the length of its name, which becomes 65535,
        // far more than the archive has.
        longName[entry + 28] = char(0xff);
        longName[entry + 29] = char(0xff);
        QTest::newRow("name longer than the archive") << longName;
    }
    void unreadableArchives()
    {
        QFETCH(QByteArray, archive);
        QStringList names{"stale"};
        QVERIFY(!zipEntryNames(archive, &names));
    }

    void containedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("contained");
        QTest::newRow("file") << "b.txt" << true;
        QTest::newRow("nested file") << "a/b/c.txt" << true;
        QTest::newRow("folder") << "a/b/" << true;
        // Only a whole step of ".." is refused; two dots within a name are allowed.
        QTest::newRow("dots inside a name") << "a/v1..2/x" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent") << "../upgrade.bat" << false;
        QTest::newRow("parent inside") << "a/../../x" << false;
        // Refused although it leads only back to the folder itself: a ".." step is not allowed
        // wherever it ends up.
        QTest::newRow("parent at the end") << "a/.." << false;
        // Backslashes separate steps on Windows, so they have to be judged like slashes.
        QTest::newRow("backslash parent") << "a\\..\\..\\x" << false;
        QTest::newRow("current folder") << "./a" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("backslash absolute") << "\\x" << false;
        QTest::newRow("drive") << "C:/x" << false;
        // An empty step in the middle is refused, while the slash at the end of "a/b/" marks a
        // folder and is accepted.
        QTest::newRow("empty step") << "a//b" << false;
        QTest::newRow("only a slash") << "/" << false;
    }
    void containedNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, contained);
        QCOMPARE(isContainedEntryName(name), contained);
    }
};

// Nothing here needs widgets or a display, so the test runs with a QCoreApplication.
QTEST_GUILESS_MAIN(TestPackageCheck)
#include "tst_packagecheck.moc"
