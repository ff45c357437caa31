// A full disk, as far as one process sees it: while a FileSizeLimit lives, no file of this
// process can grow past the given size (writes beyond it fail with EFBIG; the signal the kernel
// sends for that is ignored meanwhile). Works for any user, root included, unlike a read-only
// folder.
#pragma once

#include <QFile>
#include <QString>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_ok = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
    bool m_ok = false;
};

// Runs `write` while writing fails as `failure` says: "disk" (files stop growing at `bytes`),
// "readonly" (`folder` cannot be written into) or anything else (no hindrance here, the path
// itself is wrong). False when the hindrance could not be set up.
inline bool whileWritingFails(const QString &failure, const QString &folder, rlim_t bytes,
                              const std::function<void()> &write)
{
    std::unique_ptr<FileSizeLimit> limit;
    if (failure == "disk")
        limit = std::make_unique<FileSizeLimit>(bytes);
    if (failure == "readonly" && !QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner))
        return false;
    if (limit && !limit->ok())
        return false;
    write();
    if (failure == "readonly")
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}
