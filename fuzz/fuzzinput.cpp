#include "fuzzinput.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace fuzzinput {

QJsonDocument parseJson(const uint8_t *data, size_t size)
{
    return QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), int(size)));
}

void startGuiApplication(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // never destroyed: what Qt frees at its teardown is no leak of an input
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    Q_UNUSED(app);
}

QString workDir()
{
    static QTemporaryDir *dir = QDir(QStringLiteral("/dev/shm")).exists()
                                    ? new QTemporaryDir(QStringLiteral("/dev/shm/pinwell-fuzz-XXXXXX"))
                                    : new QTemporaryDir();
    return dir->isValid() ? dir->path() : QString();
}

} // namespace fuzzinput
