// Reading and writing the files of element utils: the version pair, the ".bak" copy and an
// atomic write, so that a failed save never leaves a cut-short file behind.
#include "docmodel/framework/newdeutil.h"

#include "shell/events/docevents.h"
#include "docmodel/framework/newdeowner.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include <cmath>

namespace com { namespace vorlen { namespace doc {

namespace {

// The integer a version member holds; anything that is not an integral number reads as 0.
int versionNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 2147483647.0)
        return 0;
    return int(d);
}

bool readWhole(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    file.close();
    return true;
}

} // namespace

NewDeUtil::FileRead NewDeUtil::readVersionedFile(const QString &path, QJsonObject *object)
{
    QByteArray bytes;
    if (!readWhole(path, &bytes))
        return FileRead::Unreadable;
    if (bytes.isEmpty()) {
        // A write cut short leaves an empty file: the backup stands in for it and takes its place.
        // Without a backup the empty file is all there is, and it stays.
        if (!readWhole(path + QStringLiteral(".bak"), &bytes))
            return FileRead::Unreadable;
        QSaveFile restored(path);
        if (restored.open(QIODevice::WriteOnly) && restored.write(bytes) == bytes.size())
            restored.commit();
    }

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return FileRead::NotJson;
    // A top-level array reads as an object without version members.
    const QJsonObject top = document.object();
    const QString major = QStringLiteral("majorVersion");
    const QString minor = QStringLiteral("minorVersion");
    if (!top.contains(major) || !top.contains(minor) || versionNumber(top.value(major)) != majorVersion
        || versionNumber(top.value(minor)) != minorVersion)
        return FileRead::WrongVersion;
    *object = top;
    return FileRead::Ok;
}

bool NewDeUtil::writeVersionedFile(const QString &path, QJsonObject object)
{
    object.insert(QStringLiteral("majorVersion"), majorVersion);
    object.insert(QStringLiteral("minorVersion"), minorVersion);
    // QJsonObject keeps its members in key order, and indented output uses four spaces.
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);

    const QString backup = path + QStringLiteral(".bak");
    if (QFile::exists(backup))
        QFile::remove(backup);
    if (QFileInfo(path).isFile())
        QFile::copy(path, backup);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool NewDeUtil::load(const QString &path)
{
    QByteArray bytes;
    if (!readWhole(path, &bytes))
        return false;
    QJsonParseError error;
    QJsonDocument::fromJson(bytes, &error);
    return error.error == QJsonParseError::NoError;
}

bool NewDeUtil::save(const QString &path) { return writeVersionedFile(path, QJsonObject()); }

void NewDeUtil::scanContext(serialize::SerializeContext *c)
{
    // Only takes the ids; nothing is changed.
    if (c)
        delete c->ids();
}

void NewDeUtil::retireRoot(NewDocumentElement *root) { root->modifyRemoveOnce(); }

NewDocumentElement *NewDeUtil::readTree(const QJsonObject &top, serialize::SerializeContext *fresh,
                                        const std::function<bool(NewDocumentElement *)> &accept)
{
    NewDocumentElement *e = jsonToOwnedElement(top, fresh);
    resolveAll(fresh);
    // The factories answer a class name they do not know with a root: the root must be of the
    // class the file names.
    if (e && e->kind() == KindOwner && e->typeName() == top.value(QStringLiteral("type")).toString()
        && !fresh->hasReadErrors() && (!accept || accept(e)))
        return e;
    if (e && e->kind() == KindPlaceholder)
        delete e;
    // What was read is freed quietly: nobody has seen it.
    ChangeListener keep = listener;
    listener = nullptr;
    discardElements(fresh);
    listener = keep;
    return nullptr;
}

NewDocumentElement *NewDeUtil::loadRootFile(const QString &path,
                                            const std::function<bool(NewDocumentElement *)> &accept,
                                            const std::function<NewDocumentElement *()> &currentRoot)
{
    QJsonObject top;
    switch (readVersionedFile(path, &top)) {
    case FileRead::Ok:
        break;
    case FileRead::WrongVersion:
        ::com::vorlen::pinwell::OnVersionError::fire(QStringLiteral("版本号错误"));
        return nullptr;
    default:
        return nullptr;
    }
    // The file is read into a tree of its own; the current root goes only once that worked.
    auto *fresh = new serialize::SerializeContext();
    NewDocumentElement *read = readTree(top, fresh, accept);
    if (!read) {
        delete fresh;
        return nullptr;
    }
    retireRoot(currentRoot());
    delete context;
    context = fresh;
    return read;
}

bool NewDeUtil::saveRootFile(const QString &path, const QJsonValue &rootJson)
{
    if (!rootJson.isObject())
        return false;
    return writeVersionedFile(path, rootJson.toObject());
}

}}} // namespace com::vorlen::doc
