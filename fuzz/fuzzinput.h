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

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
}

} // namespace fuzzinput
