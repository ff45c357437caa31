// What a written "config.json" holds.
#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// The stored value of a key of the "props" or "options" element; undefined when the file, the
// element or the key is missing.
inline QJsonValue storedValue(const QString &path, const QString &element, const QString &key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonValue();
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    return root.value(element).toObject().value(key).toObject().value(QStringLiteral("value"));
}
