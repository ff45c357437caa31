#include "fuzzinput.h"

namespace fuzzinput {

QJsonDocument parseJson(const uint8_t *data, size_t size)
{
    return QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), int(size)));
}

} // namespace fuzzinput
