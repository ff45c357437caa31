// Reading and writing the files of element utils: the version pair, the ".bak" copy and an
// atomic write, so that a failed save never leaves a cut-short file behind.
#include "docmodel/framework/newdeutil.h"

#include "shell/events/docevents.h"
#include "docmodel/framework/jsonview.h"
#include "docmodel/framework/newdeowner.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QSaveFile>

#include <atomic>
#include <thread>

#include <cmath>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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

using FileStamp = NewDeUtil::FileStamp;

// Within this long after a file's modification time its time does not tell a later write
// apart: file systems keep times in whole seconds (some in two), and the clock of a network
// file system may be a little off.
constexpr qint64 unsettledNs = 2000000000;

qint64 nowNs()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void takeStat(const struct stat &st, FileStamp *stamp)
{
    stamp->device = quint64(st.st_dev);
    stamp->inode = quint64(st.st_ino);
    stamp->size = qint64(st.st_size);
    stamp->modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp->takenNs = nowNs();
}

// The size and time of the plain file at path; false when there is none.
bool statFile(const QString &path, FileStamp *stamp)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    takeStat(st, stamp);
    return true;
}

constexpr QCryptographicHash::Algorithm stampHash = QCryptographicHash::Sha1;

QByteArray hashOf(const char *data, qint64 size)
{
    QCryptographicHash hash(stampHash);
    constexpr qint64 chunk = 1 << 30;
    for (qint64 at = 0; at < size; at += chunk)
        hash.addData(data + at, int(qMin(chunk, size - at)));
    return hash.result();
}

// The hash of a mapped text; its pages go again behind the pass, as they do behind the reader.
QByteArray hashOf(const JsonText &text)
{
    QCryptographicHash hash(stampHash);
    constexpr qint64 chunk = 8 << 20;
    for (qint64 at = 0; at < text.size(); at += chunk) {
        const qint64 end = qMin(text.size(), at + chunk);
        hash.addData(text.data() + at, int(end - at));
        text.release(at, end);
    }
    return hash.result();
}

bool hashFile(const QString &path, QByteArray *out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(stampHash);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        hash.addData(buffer.constData(), int(n));
    }
    *out = hash.result();
    return true;
}

void stepDone()
{
    if (NewDeUtil::writeStepDone)
        NewDeUtil::writeStepDone();
}

// A file written under a temporary name takes the place of `previous`: its owner and group where
// this user may set them (root may; another user only a group of their own), then all its mode
// bits. The owner goes first, since a change of owner clears the set-id bits.
void takeOverFrom(int fd, const struct stat &previous)
{
    struct stat now;
    if (::fstat(fd, &now) == 0 && (now.st_uid != previous.st_uid || now.st_gid != previous.st_gid)) {
        if (::fchown(fd, previous.st_uid, previous.st_gid) != 0 && now.st_gid != previous.st_gid) {
            // not allowed to give the file away: the group, at least, may be one of this user's
            [[maybe_unused]] const int ignored = ::fchown(fd, uid_t(-1), previous.st_gid);
        }
    }
    ::fchmod(fd, previous.st_mode & 07777);
}

// Writes bytes as the file at path through a file beside it that is then renamed over it.
bool replaceFile(const QString &path, const QByteArray &bytes, FileStamp *written)
{
    struct stat previous;
    const bool replacing = ::stat(QFile::encodeName(path).constData(), &previous) == 0 && S_ISREG(previous.st_mode);
    QSaveFile file(path);
    // A file this user may not write is refused here.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile gives the new file the permissions Qt reports for this user, who may write a file
    // that its owner may not (root): the new file would come out writable. The bits, the owner
    // and the group are taken over as they are.
    if (replacing)
        takeOverFrom(file.handle(), previous);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    FileStamp stamp;
    struct stat st;
    // The new file's size and time as written: the rename keeps them.
    if (written && file.flush() && ::fstat(file.handle(), &st) == 0) {
        takeStat(st, &stamp);
        stamp.path = path;
        stamp.hash = hashOf(bytes.constData(), bytes.size());
    }
    stepDone();
    if (!file.commit())
        return false;
    if (written)
        *written = stamp;
    return true;
}

bool writeWhole(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// A file of a temporary name beside `name` ("<name>.XXXXXX", or a short one where that name would
// be too long); its descriptor, or -1.
int openTemporaryBeside(const QString &name, QByteArray *tempName)
{
    *tempName = QFile::encodeName(name) + ".XXXXXX";
    int fd = ::mkostemp(tempName->data(), O_CLOEXEC);
    if (fd < 0 && errno == ENAMETOOLONG) {
        *tempName = QFile::encodeName(QFileInfo(name).absolutePath()) + "/.bak.XXXXXX";
        fd = ::mkostemp(tempName->data(), O_CLOEXEC);
    }
    return fd;
}

// The same, held under an exclusive lock for as long as the descriptor in `lock` is open (it
// outlives the first one's close): a temporary file that nobody holds is a leftover of a save
// that was stopped, and a later save removes it (removeLeftoverCopies). Where the file system
// has no locks the file is not held, and no save takes it for a leftover either.
int openHeldTemporaryBeside(const QString &name, QByteArray *tempName, int *lock)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = openTemporaryBeside(name, tempName);
        if (fd < 0)
            return -1;
        *lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        const bool held = *lock >= 0 && ::flock(*lock, LOCK_EX | LOCK_NB) == 0;
        const bool takenByOther = !held && errno == EWOULDBLOCK;
        struct stat st;
        // Another save may have taken it for a leftover between its making and the lock.
        if (*lock >= 0 && !takenByOther && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        if (*lock >= 0)
            ::close(*lock);
        *lock = -1;
        ::close(fd);
    }
    return -1;
}

// Whether `name` is "<prefix>" followed by six characters of mkostemp's.
bool isTemporaryOf(const char *name, const QByteArray &prefix)
{
    if (std::strncmp(name, prefix.constData(), size_t(prefix.size())) != 0)
        return false;
    const char *tail = name + prefix.size();
    int n = 0;
    for (; tail[n]; ++n) {
        const char c = tail[n];
        if (n == 6 || !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return n == 6;
}

// Removes what saves that were stopped (a kill, a crash) left of their copies of the file:
// "<backup>.XXXXXX" beside it, plain files that no save holds now. Nothing else is touched.
void removeLeftoverCopies(const QString &backup)
{
    const QFileInfo info(backup);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray prefix = QFile::encodeName(info.fileName()) + '.';
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, prefix))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        // held: a save (of this program or another) is writing it
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Makes `backup` a copy of the file at `path` (which is `source`), as one step: the copy is made
// under a temporary name and renamed over the previous copy, so that at every moment one of the
// two is there whole. It has the file's owner, group and mode bits. False when no copy was made;
// the previous copy then stays.
bool replaceBackup(const QString &path, const QString &backup, const struct stat &source)
{
    const int in = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    QByteArray tempName;
    int lock = -1;
    const int out = openHeldTemporaryBeside(backup, &tempName, &lock);
    bool copied = out >= 0;
    if (copied) {
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || (n > 0 && !writeWhole(out, buffer.constData(), n)))
                copied = false;
            if (n <= 0 || !copied)
                break;
        }
        if (copied)
            takeOverFrom(out, source);
        copied = ::close(out) == 0 && copied;
        if (copied)
            stepDone();
        copied = copied && ::rename(tempName.constData(), QFile::encodeName(backup).constData()) == 0;
        if (!copied)
            ::unlink(tempName.constData());
        ::close(lock);
    }
    ::close(in);
    if (copied)
        stepDone();
    return copied;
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
    replaceFile(path, *bytes, nullptr);
    return true;
}

} // namespace

NewDeUtil::FileRead NewDeUtil::readVersionedFile(const QString &path, QJsonObject *object, QByteArray *read)
{
    QByteArray bytes;
    if (!readWhole(path, &bytes))
        return FileRead::Unreadable;
    if (bytes.isEmpty() && !readBackupOfEmpty(path, &bytes))
        return FileRead::Unreadable;
    if (read)
        *read = bytes;
    return parseVersioned(bytes, object);
}

NewDeUtil::FileRead NewDeUtil::parseVersioned(const QByteArray &bytes, QJsonObject *object)
{
    QJsonParseError error;
#if defined(__SANITIZE_ADDRESS__)
    // Qt's parser loses the first value of a key that an object gives twice: a leak of Qt's that
    // the leak check would otherwise report for every such file.
    __lsan_disable();
#endif
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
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
    return writeAndStamp(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

bool NewDeUtil::writeAndStamp(const QString &path, const QByteArray &bytes)
{
    FileStamp written;
    if (!writeFileBytes(path, bytes, &written))
        return false;
    m_fileStamp = written;
    return true;
}

bool NewDeUtil::fileChangedSince(FileStamp *stamp, const QString &path)
{
    if (stamp->path.isEmpty() || stamp->path != path)
        return false;
    FileStamp now = *stamp;
    // gone: a save simply writes it again
    if (!statFile(path, &now))
        return false;
    const bool sameStat = now.device == stamp->device && now.inode == stamp->inode && now.size == stamp->size
                          && now.modifiedNs == stamp->modifiedNs;
    // Taken well after the file's time: a later write would have given it a later time.
    if (sameStat && stamp->takenNs - stamp->modifiedNs >= unsettledNs)
        return false;
    QByteArray hash;
    if (!hashFile(path, &hash))
        return false;
    if (hash != stamp->hash)
        return true;
    *stamp = now;
    return false;
}

bool NewDeUtil::fileChangedElsewhere(const QString &path)
{
    // an auto-save under way is part of what this util wrote
    finishBackgroundWrite();
    return fileChangedSince(&m_fileStamp, path);
}

struct NewDeUtil::BackgroundWrite {
    std::thread thread;
    std::function<void(WriteOutcome)> done;
    // Read once the thread is joined.
    WriteOutcome outcome = WriteOutcome::Failed;
    FileStamp stamp;
};

void NewDeUtil::writeFileInBackground(const QString &path, const QByteArray &bytes,
                                      std::function<void(WriteOutcome)> done, bool keepChangedFile)
{
    finishBackgroundWrite();
    if (!m_joinsAtQuit && QCoreApplication::instance()) {
        // A write under way when the program ends goes to its end: nothing half-made stays beside
        // the file.
        m_joinsAtQuit = true;
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                [this] { endBackgroundWriteQuietly(); });
    }
    m_background = new BackgroundWrite;
    m_background->done = std::move(done);
    m_background->stamp = m_fileStamp;
    BackgroundWrite *job = m_background;
    QPointer<QObject> self(this);
    job->thread = std::thread([job, path, text = bytes, self, keepChangedFile]() mutable {
        if (keepChangedFile && fileChangedSince(&job->stamp, path))
            job->outcome = WriteOutcome::ChangedElsewhere;
        else if (writeFileBytes(path, text, &job->stamp))
            job->outcome = WriteOutcome::Written;
        // Given back here, before the window hears of it: the window waits for this thread to end.
        text = QByteArray();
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
    const WriteOutcome outcome = job->outcome;
    if (outcome == WriteOutcome::Written)
        m_fileStamp = job->stamp;
    const std::function<void(WriteOutcome)> done = std::move(job->done);
    delete job;
    if (done)
        done(outcome);
}

void NewDeUtil::finishBackgroundWrite() { deliverBackgroundWrite(); }

void NewDeUtil::endBackgroundWriteQuietly()
{
    if (m_background)
        m_background->done = nullptr;
    deliverBackgroundWrite();
}

std::function<void()> NewDeUtil::writeStepDone;

bool NewDeUtil::writeFileBytes(const QString &path, const QByteArray &bytes, FileStamp *written)
{
    const QString backup = path + QStringLiteral(".bak");
    // first, so that their room is free for the copy
    removeLeftoverCopies(backup);
    // The previous file becomes the ".bak" copy before it is replaced; without a file there is
    // nothing to copy, and the previous copy stays. A copy that cannot be made (a full disk, no
    // right to write it) stops the save: the previous version would otherwise be nowhere.
    struct stat previous;
    if (::stat(QFile::encodeName(path).constData(), &previous) == 0 && S_ISREG(previous.st_mode)
        && !replaceBackup(path, backup, previous))
        return false;
    return replaceFile(path, bytes, written);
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
    // Taken before the file is read: a write that comes in between shows in the hash of what was read.
    FileStamp stamp;
    stamp.path = path;
    statFile(path, &stamp);
    // The file is read in place, without a tree of its values.
    JsonText text;
    JsonView top;
    QJsonObject treeTop;
    QByteArray bytes;
    bool lenient = false;
    const bool inTree = fileParser == FileParser::QtTree;
    const FileRead outcome = inTree ? (lenient = true, readVersionedFile(path, &treeTop, &bytes))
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
    stamp.hash = inTree ? hashOf(bytes.constData(), bytes.size()) : hashOf(text);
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
    m_fileStamp = stamp;
    return read;
}

bool NewDeUtil::saveRootFile(const QString &path, NewDocumentElement *root)
{
    finishBackgroundWrite();
    QByteArray bytes;
    return rootFileText(root, &bytes) && writeAndStamp(path, bytes);
}

QVector<QPair<QString, int>> NewDeUtil::versionMembers() const
{
    return {{QStringLiteral("majorVersion"), majorVersion}, {QStringLiteral("minorVersion"), minorVersion}};
}

bool NewDeUtil::rootFileText(NewDocumentElement *root, QByteArray *bytes)
{
    if (elementToIndentedText(root, context, bytes, versionMembers()))
        return true;
    // only the tree writer can write it (a key given twice)
    const QJsonValue json = elementToJson(root, context);
    if (!json.isObject())
        return false;
    QJsonObject object = json.toObject();
    object.insert(QStringLiteral("majorVersion"), majorVersion);
    object.insert(QStringLiteral("minorVersion"), minorVersion);
    *bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    return true;
}

bool NewDeUtil::saveRootFile(const QString &path, const QJsonValue &rootJson)
{
    finishBackgroundWrite();
    if (!rootJson.isObject())
        return false;
    return writeVersionedFile(path, rootJson.toObject());
}

}}} // namespace com::vorlen::doc
