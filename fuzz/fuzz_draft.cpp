// libFuzzer target: any bytes as a "*.draft" file. A load must never crash, a document that loads
// must save and load back to the same content, and the streaming reader must answer as the
// QJsonDocument one does.
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

#include "draftcheck.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return fuzzinput::workDir().isEmpty() ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool loaded = false;
    const QString fault =
        draftcheck::check(QByteArray(reinterpret_cast<const char *>(data), int(size)), fuzzinput::workDir(), &loaded);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "draft reader: %s\n", qPrintable(fault));
        std::abort();
    }
    // the streaming reader answers as the QJsonDocument one did
    const QString differs =
        draftcheck::compareReaders(QByteArray(reinterpret_cast<const char *>(data), int(size)), fuzzinput::workDir());
    if (!differs.isEmpty()) {
        std::fprintf(stderr, "draft readers differ: %s\n", qPrintable(differs));
        std::abort();
    }
    return 0;
}
