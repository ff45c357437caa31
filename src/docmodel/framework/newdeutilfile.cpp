// Reading and writing the files of element utils: the version pair, the ".bak" copy and an
// atomic write, so that a failed save never leaves a cut-short file behind.
#include "docmodel/framework/newdeutil.h"
#include "docmodel/framework/readids.h"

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
#include <QRandomGenerator>

#include <algorithm>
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

// The buffer of a file read a piece at a time. Small: the background write reads on a thread of
// its own, whose heap keeps its largest size for the rest of the run once large freed
// allocations have raised the allocator's limits (as a large document's do).
constexpr int filePieceBytes = 64 << 10;

bool hashFile(const QString &path, QByteArray *out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(stampHash);
    QByteArray buffer(filePieceBytes, Qt::Uninitialized);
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

void pieceWritten(const QByteArray &temporary)
{
    if (NewDeUtil::temporaryWritten)
        NewDeUtil::temporaryWritten(temporary);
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

// The temporary files of a save are named "<stem><mark><random>": the stem tells whose they are,
// the mark that a save made them, and the random part is this many letters or digits. A name of
// that form is hardly one a user makes, and nothing else is taken for a leftover.
const QByteArray newMark = QByteArrayLiteral(".pinwell-new.");
const QByteArray copyMark = QByteArrayLiteral(".pinwell-bak.");
constexpr int randomLength = 12;

// A file's folder and name, and the stem of the temporary files a save puts beside it: the name,
// or where "<name>.pinwell-bak.XXXXXXXXXXXX" would be longer than the folder takes, a hash of the
// name (so that the names still tell whose they are).
struct Beside {
    QByteArray folder;
    QByteArray name;
    QByteArray hashed;
    QByteArray stem;
    long longest = 255;
};

Beside besideFile(const QString &file)
{
    const QFileInfo info(file);
    Beside b;
    b.folder = QFile::encodeName(info.absolutePath());
    b.name = QFile::encodeName(info.fileName());
    b.longest = ::pathconf(b.folder.constData(), _PC_NAME_MAX);
    if (b.longest <= 0)
        b.longest = 255;
    b.hashed = '.' + QCryptographicHash::hash(b.name, QCryptographicHash::Sha1).toHex().left(16);
    b.stem = b.name.size() + copyMark.size() + randomLength <= b.longest ? b.name : b.hashed;
    return b;
}

// The file a save replaces: the one that the symbolic links at path lead to (the links stay).
QString fileToReplace(const QString &path)
{
    QFileInfo info(path);
    int depth = 128;
    while (--depth && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

// Where a save of the file at `path` puts things: the new file, written under a temporary name
// beside the file it replaces, and the ".bak" copy of the previous file beside `path`, written
// under a temporary name beside it. A name that leaves no room for ".bak" in its folder has no
// copy.
struct SavePlaces {
    QByteArray file;
    QByteArray newFolder;
    QByteArray newPrefix;
    QByteArray backup; // empty: no copy
    QByteArray copyFolder;
    QByteArray copyPrefix;
    // The folders, and the prefixes in each, under which stopped saves of this file may have left
    // files.
    QList<QPair<QByteArray, QList<QByteArray>>> leftovers;
};

SavePlaces savePlaces(const QString &path)
{
    const QString target = fileToReplace(path);
    const Beside file = besideFile(target);
    const Beside named = target == path ? file : besideFile(path);
    SavePlaces p;
    p.file = QFile::encodeName(target);
    p.newFolder = file.folder;
    p.newPrefix = file.stem + newMark;
    if (named.name.size() + 4 <= named.longest)
        p.backup = QFile::encodeName(path) + ".bak";
    p.copyFolder = named.folder;
    p.copyPrefix = named.stem + copyMark;
    for (const Beside *b : {&file, &named}) {
        if (b == &named && target == path)
            break;
        p.leftovers.append({b->folder, {b->name + newMark, b->name + copyMark, b->hashed + newMark, b->hashed + copyMark}});
    }
    return p;
}

// A file of a temporary name beside the file, held under an exclusive lock for as long as
// `lock` is open (it outlives `fd`): a temporary file that nobody holds is a leftover of a save
// that was stopped, and a later save removes it (removeLeftovers). Where the file system has no
// locks the file is not held, and no save takes it for a leftover either.
struct HeldTemporary {
    QByteArray name;
    int fd = -1;
    int lock = -1;
    dev_t device = 0;
    ino_t inode = 0;

    static QByteArray randomName(const QByteArray &folder, const QByteArray &prefix)
    {
        static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        QByteArray n = folder + '/' + prefix;
        for (int i = 0; i < randomLength; ++i)
            n += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        return n;
    }

    // Locks the file just made under `name` through `fd`; false, with both given up, when
    // another save took it for a leftover between its making and the lock (`named`: the name
    // must still lead to it; otherwise it must have a name at all).
    bool hold(bool named)
    {
        lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        const bool held = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        const bool takenByOther = !held && errno == EWOULDBLOCK;
        struct stat st;
        struct stat there;
        if (lock >= 0 && !takenByOther && ::fstat(fd, &st) == 0
            && (named ? ::lstat(name.constData(), &there) == 0 && there.st_dev == st.st_dev && there.st_ino == st.st_ino
                      : st.st_nlink > 0)) {
            device = st.st_dev;
            inode = st.st_ino;
            return true;
        }
        if (lock >= 0)
            ::close(lock);
        lock = -1;
        ::close(fd);
        fd = -1;
        name.clear();
        return false;
    }

    // A new file, made with `mode`: nobody whom the file it stands for keeps out may open it while
    // it is written (0666 less the umask, as a file that had not been there before the save
    // would have, where there is no such file). The caller may change the mode.
    bool open(const QByteArray &folder, const QByteArray &prefix, mode_t mode)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = randomName(folder, prefix);
            fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0) {
                const bool taken = errno == EEXIST;
                name.clear();
                if (taken)
                    continue;
                return false;
            }
            if (hold(false))
                return true;
        }
        return false;
    }

    // A second name for the plain file at `existing`, held as a file made by `open` is (where
    // this user may read it; unheld otherwise); removed with it unless renamed.
    bool linkTo(const QByteArray &existing, const QByteArray &folder, const QByteArray &prefix)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = randomName(folder, prefix);
            if (::link(existing.constData(), name.constData()) != 0) {
                const bool taken = errno == EEXIST;
                name.clear();
                if (taken)
                    continue;
                return false;
            }
            const QByteArray made = name;
            fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 && errno == EACCES)
                return true;
            // the file keeps its first name when another save removes this one
            if (fd >= 0 && hold(true))
                return true;
            // taken for a leftover, or held by another save that keeps the same copy
            ::unlink(made.constData());
            if (fd >= 0)
                ::close(fd);
            fd = -1;
            name.clear();
        }
        return false;
    }
    bool close()
    {
        const bool closed = ::close(fd) == 0;
        fd = -1;
        return closed;
    }
    // Puts the file in place of `target`, in one step.
    bool renameTo(const QByteArray &target)
    {
        if (::rename(name.constData(), target.constData()) != 0)
            return false;
        name.clear();
        return true;
    }
    // Removes what is still there under the temporary name.
    ~HeldTemporary()
    {
        if (fd >= 0)
            ::close(fd);
        if (!name.isEmpty())
            ::unlink(name.constData());
        if (lock >= 0)
            ::close(lock);
    }
};

// Whether `name` is "<prefix>" followed by exactly the random part of a temporary name.
bool isTemporaryOf(const char *name, const QByteArray &prefix)
{
    if (std::strncmp(name, prefix.constData(), size_t(prefix.size())) != 0)
        return false;
    const char *tail = name + prefix.size();
    int n = 0;
    for (; tail[n]; ++n) {
        const char c = tail[n];
        if (n == randomLength || !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return n == randomLength;
}

// Removes what saves that were stopped (a kill, a crash) left of the file: plain files under its
// temporary names that no save holds now. Nothing else is touched.
void removeLeftovers(const SavePlaces &places)
{
    for (const auto &folder : places.leftovers) {
        DIR *dir = ::opendir(folder.first.constData());
        if (!dir)
            continue;
        const int dirFd = ::dirfd(dir);
        while (const dirent *entry = ::readdir(dir)) {
            const bool temporary = std::any_of(folder.second.cbegin(), folder.second.cend(), [entry](const QByteArray &p) {
                return isTemporaryOf(entry->d_name, p);
            });
            if (!temporary)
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
}

// Writes bytes into a new temporary file beside the file; it takes over the previous file's
// owner, group and mode bits (`previous`, when there is one). `written`, when given, receives
// its size and time: the rename keeps them.
bool writeTemporary(const SavePlaces &places, const QByteArray &bytes, const struct stat *previous,
                    HeldTemporary *out, FileStamp *written)
{
    // no one whom the previous file keeps out may open the new one, not even before it has its bits
    if (!out->open(places.newFolder, places.newPrefix, previous ? previous->st_mode & 0600 : 0666))
        return false;
    if (previous)
        takeOverFrom(out->fd, *previous);
    if (!writeWhole(out->fd, bytes.constData(), bytes.size()))
        return false;
    pieceWritten(out->name);
    if (::fdatasync(out->fd) != 0)
        return false;
    struct stat st;
    if (written && ::fstat(out->fd, &st) == 0) {
        takeStat(st, written);
        written->hash = hashOf(bytes.constData(), bytes.size());
    }
    return out->close();
}

// Copies the file (which is `source`) into a new temporary file beside it, with the file's
// owner, group and mode bits; until it has them, only this user may read it, and only where the
// file lets its owner.
bool copyToTemporary(const SavePlaces &places, const struct stat &source, HeldTemporary *out)
{
    const int in = ::open(places.file.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    bool copied = out->open(places.copyFolder, places.copyPrefix, source.st_mode & 0600);
    if (copied) {
        QByteArray buffer(filePieceBytes, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || (n > 0 && !writeWhole(out->fd, buffer.constData(), n)))
                copied = false;
            else if (n > 0)
                pieceWritten(out->name);
            if (n <= 0 || !copied)
                break;
        }
        if (copied)
            takeOverFrom(out->fd, source);
        copied = out->close() && copied;
    }
    ::close(in);
    return copied;
}

// Whether this user may remove or replace the file that `st` describes from `folder`: a shared
// folder (sticky) lets a user take away only their own files, unless it is theirs.
bool mayTakeAway(const QByteArray &folder, const struct stat &st)
{
    struct stat f;
    if (::stat(folder.constData(), &f) != 0)
        return false;
    const uid_t me = ::geteuid();
    return !(f.st_mode & S_ISVTX) || me == 0 || st.st_uid == me || f.st_uid == me;
}

// Writes bytes as the file at path, and (with `keepCopy`) the previous file as its ".bak" copy.
// Both are written under temporary names first, the new file before the copy, and only then
// renamed into place, the copy first: a save that cannot write both (no room, no right) changes
// nothing, and at every moment the file and its copy are each one whole version. A file this
// user may not write is refused before anything is written. The previous copy keeps a second
// name until the new file is in place: a folder that refuses the new file only then (a shared
// folder, where the file is another user's) gets it back.
bool replaceFile(const QString &path, const QByteArray &bytes, FileStamp *written, bool keepCopy)
{
    const SavePlaces places = savePlaces(path);
    // first, so that their room is free for this save
    removeLeftovers(places);
    struct stat previous;
    const bool replacing = ::stat(places.file.constData(), &previous) == 0 && S_ISREG(previous.st_mode);
    if (replacing && ::faccessat(AT_FDCWD, places.file.constData(), W_OK, AT_EACCESS) != 0)
        return false;
    HeldTemporary fresh;
    FileStamp stamp;
    if (!writeTemporary(places, bytes, replacing ? &previous : nullptr, &fresh, written ? &stamp : nullptr))
        return false;
    stepDone();
    // Without a previous file there is nothing to copy, and the previous copy stays; a name that
    // leaves no room for ".bak" has no copy.
    HeldTemporary copy;
    HeldTemporary older;
    bool hadCopy = false;
    if (keepCopy && replacing && !places.backup.isEmpty()) {
        if (!copyToTemporary(places, previous, &copy))
            return false;
        stepDone();
        struct stat st;
        hadCopy = ::lstat(places.backup.constData(), &st) == 0;
        // a second name that this user could not take away again would stay behind
        if (hadCopy && S_ISREG(st.st_mode) && mayTakeAway(places.copyFolder, st))
            older.linkTo(places.backup, places.copyFolder, places.copyPrefix);
        if (!copy.renameTo(places.backup))
            return false;
        stepDone();
    }
    if (!fresh.renameTo(places.file)) {
        struct stat st;
        if (!older.name.isEmpty())
            older.renameTo(places.backup);
        else if (!hadCopy && copy.inode && ::lstat(places.backup.constData(), &st) == 0 && st.st_dev == copy.device
                 && st.st_ino == copy.inode)
            ::unlink(places.backup.constData());
        return false;
    }
    if (written) {
        *written = stamp;
        written->path = path;
    }
    return true;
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
    replaceFile(path, *bytes, nullptr, false);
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
std::function<void(const QByteArray &)> NewDeUtil::temporaryWritten;

bool NewDeUtil::writeFileBytes(const QString &path, const QByteArray &bytes, FileStamp *written)
{
    return replaceFile(path, bytes, written, true);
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
    // A file holds ids for every property, which the reader does not take (it would cost the
    // load a third); a save gives them out again in its order, and so does the read tree first.
    giveReadIdsBeforeFirstNewId(read, fresh);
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
