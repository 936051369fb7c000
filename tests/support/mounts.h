#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

namespace zb::testing {

// A file system mounted over a folder for as long as it lives, so that a
// test can make a folder small or read-only without touching any other.
// Mounting needs root and Linux; where it fails, mounted() says so and the
// test skips.
class FolderMount {
public:
    enum class Kind {
        // An empty tmpfs of 64 KiB.
        SmallDisk,
        // The folder itself with what it holds, bound over itself
        // read-only.
        ReadOnly,
    };

    FolderMount(Kind kind, QString path)
        : m_path(std::move(path))
    {
#ifdef Q_OS_LINUX
        QDir().mkpath(m_path);
        const QByteArray at = QFile::encodeName(m_path);
        if (kind == Kind::SmallDisk) {
            m_mounted = ::mount("zechbold-test", at.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            "size=64k,mode=0755")
                == 0;
        } else {
            m_mounted = ::mount(at.constData(), at.constData(), nullptr, MS_BIND, nullptr) == 0;
            if (m_mounted && !makeReadOnly())
                release();
        }
#else
        Q_UNUSED(kind);
#endif
    }
    ~FolderMount()
    {
        release();
    }
    FolderMount(const FolderMount &) = delete;
    FolderMount &operator=(const FolderMount &) = delete;

    bool mounted() const
    {
        return m_mounted;
    }

    // Nothing can be written there any more.
    bool makeReadOnly()
    {
#ifdef Q_OS_LINUX
        // A bind mount takes the read-only flag only on a remount of its
        // own; a tmpfs keeps its size.
        return m_mounted
            && ::mount(nullptr, QFile::encodeName(m_path).constData(), nullptr,
                   MS_REMOUNT | MS_BIND | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr)
            == 0;
#else
        return false;
#endif
    }

    // Unmounts early: the folder is as it was before.
    void release()
    {
#ifdef Q_OS_LINUX
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
#endif
        m_mounted = false;
    }

private:
    QString m_path;
    bool m_mounted = false;
};

} // namespace zb::testing
