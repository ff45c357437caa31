// Outside input for the harnesses.
#pragma once

#include <QJsonDocument>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzzinput {

// The bytes as JSON; a null document when they are not. Qt's reader leaks a little on an
// object with a repeated key whose first value is an object or array: fuzz/lsan.supp names
// this function.
QJsonDocument parseJson(const uint8_t *data, size_t size);

// A GUI application on the offscreen platform, for the harnesses that measure text and paint;
// made once, in LLVMFuzzerInitialize.
void startGuiApplication(int *argc, char ***argv);

// A folder for the harnesses that write each input as a file: in memory where the system
// offers it; empty when none could be made.
QString workDir();

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
}

} // namespace fuzzinput

// The two entry points of a target that hands every input to `check` on a GUI application.
#define PW_GUI_FUZZ_TARGET(check)                                                                  \
    extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)                                   \
    {                                                                                              \
        fuzzinput::startGuiApplication(argc, argv);                                                \
        return 0;                                                                                  \
    }                                                                                              \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)                        \
    {                                                                                              \
        check(fuzzinput::bytes(data, size));                                                       \
        return 0;                                                                                  \
    }
