// Reading and writing the files of element utils: the version pair, the ".bak" copy and an
// atomic write, so that a failed save never leaves a cut-short file behind.
#include "docmodel/framework/newdeutil.h"

#include "shell/events/docevents.h"
#include "docmodel/framework/jsonview.h"
#include "docmodel/framework/newdeowner.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QSaveFile>

#include <atomic>
#include <thread>

#include <cmath>

namespace com { namespace vorlen { namespace doc {

namespace {

// The integer a version member holds; anything that is not an integral number reads as 0.
template <class Value>
int versionNumber(const Value &v)
{
    if (!v.isDouble())
        return 0;
    double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 2147483647.0)
        return 0;
    return int(d);
}

// Whether a file's top-level object carries the version pair.
template <class Object>
bool carriesVersion(const Object &top, int majorVersion, int minorVersion)
{
    const QString major = QStringLiteral("majorVersion");
    const QString minor = QStringLiteral("minorVersion");
    return top.contains(major) && top.contains(minor) && versionNumber(top.value(major)) == majorVersion
           && versionNumber(top.value(minor)) == minorVersion;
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

// A write cut short leaves an empty file: the backup stands in for it and takes its place.
// Without a backup the empty file is all there is, and it stays.
bool readBackupOfEmpty(const QString &path, QByteArray *bytes)
{
    if (!readWhole(path + QStringLiteral(".bak"), bytes))
        return false;
    QSaveFile restored(path);
    if (restored.open(QIODevice::WriteOnly) && restored.write(*bytes) == bytes->size())
        restored.commit();
    return true;
}

} // namespace

NewDeUtil::FileRead NewDeUtil::readVersionedFile(const QString &path, QJsonObject *object)
{
    QByteArray bytes;
    if (!readWhole(path, &bytes))
        return FileRead::Unreadable;
    if (bytes.isEmpty() && !readBackupOfEmpty(path, &bytes))
        return FileRead::Unreadable;
    return parseVersioned(bytes, object);
}

NewDeUtil::FileRead NewDeUtil::parseVersioned(const QByteArray &bytes, QJsonObject *object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return FileRead::NotJson;
    // A top-level array reads as an object without version members.
    const QJsonObject top = document.object();
    if (!carriesVersion(top, majorVersion, minorVersion))
        return FileRead::WrongVersion;
    *object = top;
    return FileRead::Ok;
}

NewDeUtil::FileRead NewDeUtil::readVersionedFile(const QString &path, JsonText *text, JsonView *top,
                                                 QJsonObject *object, bool *lenient)
{
    *lenient = false;
    if (!text->map(path))
        return FileRead::Unreadable;
    if (text->size() == 0) {
        QByteArray bytes;
        if (!readBackupOfEmpty(path, &bytes))
            return FileRead::Unreadable;
        text->hold(bytes);
    }
    const bool indexed = text->index();
    if (indexed) {
        *top = text->root();
        // A top-level array reads as an object without version members.
        return carriesVersion(top->toObject(), majorVersion, minorVersion) ? FileRead::Ok : FileRead::WrongVersion;
    }
    // Refused by the strict pass: Qt's parser decides, as it always has.
    const FileRead read = parseVersioned(QByteArray::fromRawData(text->data(), int(text->size())), object);
    *lenient = read == FileRead::Ok;
    return read;
}

bool NewDeUtil::writeVersionedFile(const QString &path, QJsonObject object)
{
    object.insert(QStringLiteral("majorVersion"), majorVersion);
    object.insert(QStringLiteral("minorVersion"), minorVersion);
    // QJsonObject keeps its members in key order, and indented output uses four spaces.
    return writeFileBytes(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

struct NewDeUtil::BackgroundWrite {
    std::thread thread;
    std::function<void(bool)> done;
    std::atomic<bool> ok{false};
};

void NewDeUtil::writeFileInBackground(const QString &path, const QByteArray &bytes, std::function<void(bool)> done)
{
    finishBackgroundWrite();
    m_background = new BackgroundWrite;
    m_background->done = std::move(done);
    BackgroundWrite *job = m_background;
    QPointer<QObject> self(this);
    job->thread = std::thread([job, path, bytes, self] {
        job->ok = writeFileBytes(path, bytes);
        // back on the window's thread; a save that waited for it may have told `done` already
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self)
                    static_cast<NewDeUtil *>(self.data())->deliverBackgroundWrite();
            },
            Qt::QueuedConnection);
    });
}

void NewDeUtil::deliverBackgroundWrite()
{
    BackgroundWrite *job = m_background;
    if (!job)
        return;
    job->thread.join();
    m_background = nullptr;
    const bool ok = job->ok;
    const std::function<void(bool)> done = std::move(job->done);
    delete job;
    if (done)
        done(ok);
}

void NewDeUtil::finishBackgroundWrite() { deliverBackgroundWrite(); }

void NewDeUtil::endBackgroundWriteQuietly()
{
    if (m_background)
        m_background->done = nullptr;
    deliverBackgroundWrite();
}

bool NewDeUtil::writeFileBytes(const QString &path, const QByteArray &bytes)
{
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
    return readTreeOf(QJsonValue(top), fresh, accept);
}

NewDocumentElement *NewDeUtil::readTree(const JsonView &top, serialize::SerializeContext *fresh,
                                        const std::function<bool(NewDocumentElement *)> &accept)
{
    return readTreeOf(top, fresh, accept);
}

template <class Value>
NewDocumentElement *NewDeUtil::readTreeOf(const Value &top, serialize::SerializeContext *fresh,
                                          const std::function<bool(NewDocumentElement *)> &accept)
{
    NewDocumentElement *e = readElement(top, fresh, KindOwner, false, nullptr);
    resolveAll(fresh);
    // The factories answer a class name they do not know with a root: the root must be of the
    // class the file names.
    if (e && e->kind() == KindOwner && e->typeName() == top.toObject().value(QStringLiteral("type")).toString()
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
    finishBackgroundWrite();
    // The file is read in place, without a tree of its values.
    JsonText text;
    JsonView top;
    QJsonObject treeTop;
    bool lenient = false;
    const FileRead outcome = fileParser == FileParser::QtTree
                                 ? (lenient = true, readVersionedFile(path, &treeTop))
                                 : readVersionedFile(path, &text, &top, &treeTop, &lenient);
    switch (outcome) {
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
    NewDocumentElement *read = lenient ? readTree(treeTop, fresh, accept) : readTree(top, fresh, accept);
    if (!read) {
        delete fresh;
        return nullptr;
    }
    retireRoot(currentRoot());
    delete context;
    context = fresh;
    return read;
}

bool NewDeUtil::saveRootFile(const QString &path, NewDocumentElement *root)
{
    finishBackgroundWrite();
    QByteArray bytes;
    const QVector<QPair<QString, int>> versions{{QStringLiteral("majorVersion"), majorVersion},
                                                {QStringLiteral("minorVersion"), minorVersion}};
    if (!elementToIndentedText(root, context, &bytes, versions))
        return saveRootFile(path, elementToJson(root, context));
    return writeFileBytes(path, bytes);
}

bool NewDeUtil::saveRootFile(const QString &path, const QJsonValue &rootJson)
{
    finishBackgroundWrite();
    if (!rootJson.isObject())
        return false;
    return writeVersionedFile(path, rootJson.toObject());
}

}}} // namespace com::vorlen::doc
