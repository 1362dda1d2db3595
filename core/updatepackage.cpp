/*
 * Installs a signed tar.gz over the current folder. InstallPending drives it: the signature is
 * verified first, then CheckArchive reads every entry without writing anything, then Extract
 * unpacks into a staging folder and MoveInto renames the result into place. The order matters,
 * since Extract repeats none of the path checks and relies on CheckArchive having passed. Relative
 * paths are resolved against the working directory, which therefore has to be the installation
 * folder. Once an archive has been found, each outcome ends by deleting it with its signature, so
 * a refused or failed one is not tried again.
 */
#include "core/updatepackage.h"

#include "core/systemfuncs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <glog/logging.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <fcntl.h>
#include <vector>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdatePackage {

namespace {

// Lies inside the installation folder because MoveInto uses rename, which cannot cross file
// systems.
const char* kStaging = ".update-staging";

// A small file read whole; false when it is missing or larger than `limit`.
QByteArray ReadSmall(const QString& path, qint64 limit, bool* ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly) && f.size() <= limit;
    return *ok ? f.read(limit) : QByteArray();
}

// The installation's databases: an entry that makes one of them a folder
// would take the settings away with the file.
bool MakesFolderOfDatabase(const QString& rawPath, bool isDir)
{
    // Empty and "." elements are dropped first, so "./PARAM.db/x" becomes PARAM.db, x and is
    // caught. A plain file "PARAM.db" is a single element that is no folder, and passes.
    QStringList parts = rawPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    if (parts.isEmpty() || (parts.size() == 1 && !isDir))
        return false;
    static const QStringList kDatabases{QStringLiteral("PARAM.db"), QStringLiteral("SN.db"), QStringLiteral("RECORD.db")};
    return kDatabases.contains(parts.first());
}

bool HasDotDot(const QString& path)
{
    // Compares whole elements: "a/../b" is caught, "a..b" is not.
    for (const QString& part : path.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return true;
    return false;
}

// A path an entry may have: relative, not empty, no ".." element.
QString PathProblem(const char* raw)
{
    if (!raw || !*raw)
        return QStringLiteral("entry without a name");
    const QString path = QString::fromUtf8(raw);
    if (path.startsWith(QLatin1Char('/')))
        return QStringLiteral("absolute path ") + path;
    if (HasDotDot(path))
        return QStringLiteral("\"..\" in ") + path;
    return QString();
}

// A mapped page whose file is gone (a stick pulled out) ends the process
// with SIGBUS: an archive on another device than the installation folder is
// first copied into an unnamed file here, in pieces, so a pulled stick is a
// failed read. Returns the copy, -1 when it could not be made.
int LocalCopy(int from)
{
    // Not every file system supports O_TMPFILE. The fallback makes a named file and unlinks it at
    // once, so either way the space is freed when the last descriptor closes.
    int out = ::open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (out < 0) {
        char name[] = "./.update-check-XXXXXX";
        out = ::mkostemp(name, O_CLOEXEC);
        if (out >= 0)
            ::unlink(name);
    }
    if (out < 0)
        return -1;
    std::vector<char> buf(1 << 20);
    for (;;) {
        const ssize_t n = ::read(from, buf.data(), buf.size());
        if (n == 0)
            return out;
        if (n < 0 && errno == EINTR)
            continue;
        bool ok = n > 0;
        // write may take only part of the buffer, so the rest is offered again until all n bytes
        // are out. A failed read skips this loop and ends in the clean-up below.
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(n - done));
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
        if (!ok) {
            ::close(out);
            return -1;
        }
    }
}

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ArchiveCloser>;

// Null when the file cannot be opened. Only the gzip filter and the tar format are enabled, so
// other compressions and containers end as a read error.
Reader OpenArchive(const QString& path)
{
    Reader a(archive_read_new());
    archive_read_support_filter_gzip(a.get());
    archive_read_support_format_tar(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK)
        return nullptr;
    return a;
}

// A tar may list a file before its folder, or leave the folder out altogether.
bool MakeParents(const QString& path)
{
    return QDir().mkpath(QFileInfo(path).path());
}

// Extracts the checked archive below `root`.
bool Extract(const QString& archivePath, const QString& root)
{
    Reader a = OpenArchive(archivePath);
    if (!a)
        return false;
    archive_entry* e = nullptr;
    int r;
    while ((r = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK) {
        // Names are decoded as UTF-8 just as in CheckArchive, so both passes see the same path.
        const QString rel = QString::fromUtf8(archive_entry_pathname(e));
        const QString target = root + QLatin1Char('/') + rel;
        // Owner bits kept (update.sh must stay runnable), no one else may write.
        const mode_t mode = (archive_entry_perm(e) & 0755) | 0600;
        if (!MakeParents(target))
            return false;
        // Hard links name another entry by its path from the archive's root, hence the staging
        // prefix. That entry has to come earlier in the archive, otherwise link fails and so does
        // the extraction.
        if (const char* hard = archive_entry_hardlink(e)) {
            const QString from = root + QLatin1Char('/') + QString::fromUtf8(hard);
            if (::link(QFile::encodeName(from).constData(), QFile::encodeName(target).constData()) != 0)
                return false;
            continue;
        }
        switch (archive_entry_filetype(e)) {
        case AE_IFDIR:
            // The owner keeps full access whatever the archive says, since later entries may have
            // to be created inside this folder.
            if (!QDir().mkpath(target) || ::chmod(QFile::encodeName(target).constData(), mode | 0700) != 0)
                return false;
            break;
        case AE_IFLNK:
            if (::symlink(archive_entry_symlink(e), QFile::encodeName(target).constData()) != 0)
                return false;
            break;
        case AE_IFREG: {
            // O_EXCL makes a second entry of the same name fail instead of overwriting the first,
            // and O_NOFOLLOW refuses a link as the last element. The final mode is set only after
            // the data is written.
            const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
            if (fd < 0)
                return false;
            bool ok = true;
            const void* buf;
            size_t size;
            la_int64_t offset;
            int d;
            while ((d = archive_read_data_block(a.get(), &buf, &size, &offset)) == ARCHIVE_OK) {
                // Blocks carry their own offset: in a sparse file the next one may start beyond
                // the last byte written, and the gap stays a hole.
                if (::lseek(fd, offset, SEEK_SET) != offset) {
                    ok = false;
                    break;
                }
                const char* p = static_cast<const char*>(buf);
                while (size > 0) {
                    const ssize_t w = ::write(fd, p, size);
                    if (w <= 0) {
                        ok = false;
                        break;
                    }
                    p += w;
                    size -= static_cast<size_t>(w);
                }
                if (!ok)
                    break;
            }
            // Anything but a clean end of data counts as failure, even a libarchive warning.
            // fchmod is used because, unlike the mode given to open, it is not cut down by the
            // umask.
            ok = ok && d == ARCHIVE_EOF && ::fchmod(fd, mode) == 0;
            // close stands first so that it runs even after an error; its own result counts too,
            // as a delayed write error can surface there.
            ok = ::close(fd) == 0 && ok;
            if (!ok)
                return false;
            break;
        }
        default:
            return false;
        }
    }
    // The loop also stops on a warning or a damaged header; only a true end of archive is success.
    return r == ARCHIVE_EOF;
}

// Moves the tree below `from` over the installation folder `to`.
bool MoveInto(const QString& from, const QString& to)
{
    bool ok = true;
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : entries) {
        const QString dst = to + QLatin1Char('/') + fi.fileName();
        if (fi.isDir() && !fi.isSymLink()) {
            const QFileInfo there(dst);
            // A link to a folder is replaced by a real folder; otherwise the update's files would
            // land wherever the link points.
            if (!there.isDir() || there.isSymLink()) {
                if (!RemoveAny(dst) || !QDir().mkdir(dst)) {
                    ok = false;
                    continue;
                }
                ::chmod(QFile::encodeName(dst).constData(), 0755);
            }
            // The recursive call comes before "&& ok", or one earlier failure would skip this
            // whole subtree.
            ok = MoveInto(fi.filePath(), dst) && ok;
            continue;
        }
        // rename replaces a file or link in one step; a folder in the way goes first.
        const QFileInfo there(dst);
        if (there.isDir() && !there.isSymLink() && !QDir(dst).removeRecursively()) {
            ok = false;
            continue;
        }
        if (::rename(QFile::encodeName(fi.filePath()).constData(), QFile::encodeName(dst).constData()) != 0)
            ok = false;
    }
    return ok;
}

void Discard()
{
    QFile::remove(QLatin1String(kArchive));
    QFile::remove(QLatin1String(kArchive) + QStringLiteral(".sig"));
}

}  // namespace

// Any failure to read the key, the signature or the archive is reported as BadSignature; only the
// size limit has its own verdict.
Verdict Check(const QString& file, const QString& sigFile, const QString& keyFile)
{
    bool ok = false;
    const QByteArray pem = ReadSmall(keyFile, 64 * 1024, &ok);
    if (!ok || pem.isEmpty())
        return Verdict::BadSignature;
    // An Ed25519 signature is exactly 64 raw bytes; a longer file already fails in ReadSmall, a
    // shorter one in the size test.
    const QByteArray sig = ReadSmall(sigFile, 64, &ok);
    if (!ok || sig.size() != 64)
        return Verdict::BadSignature;
    int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Verdict::BadSignature;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Verdict::BadSignature;
    }
    // Tested before any copying, so an oversized archive is not first written to the local disk.
    if (st.st_size > kMaxArchiveBytes) {
        ::close(fd);
        return Verdict::TooLarge;
    }
    struct stat here {};
    if (::stat(".", &here) != 0 || here.st_dev != st.st_dev) {
        const int copy = LocalCopy(fd);
        ::close(fd);
        fd = copy;
        // st is filled again from the copy, because the mapping below takes its length from it.
        if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size > kMaxArchiveBytes) {
            if (fd >= 0)
                ::close(fd);
            return Verdict::BadSignature;
        }
    }
    // Ed25519 takes the message whole: the file is mapped, so its pages are
    // the page cache's and go back to it as the hash passes over them.
    const size_t size = static_cast<size_t>(st.st_size);
    void* map = nullptr;
    // mmap refuses a length of zero, so an empty file is not mapped and kEmpty supplies a valid
    // pointer for zero bytes. A mapping outlives its descriptor, which is why fd can be closed
    // before the data is used.
    if (size > 0) {
        map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map == MAP_FAILED) {
            ::close(fd);
            return Verdict::BadSignature;
        }
        ::madvise(map, size, MADV_SEQUENTIAL);
    }
    ::close(fd);
    static const unsigned char kEmpty = 0;
    const auto* data = size > 0 ? static_cast<const unsigned char*>(map) : &kEmpty;

    bool good = false;
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    EVP_PKEY* key = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    // Another key type in the PEM file is refused here. Ed25519 does its own hashing, so the
    // digest argument below must stay null, and only the one-shot EVP_DigestVerify works with it.
    if (key && EVP_PKEY_get_base_id(key) == EVP_PKEY_ED25519) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        good = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1
            && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.constData()), 64, data, size) == 1;
        EVP_MD_CTX_free(ctx);
    }
    // The OpenSSL free functions accept null, so a step that failed above needs no separate path.
    EVP_PKEY_free(key);
    if (map)
        ::munmap(map, size);
    return good ? Verdict::Good : Verdict::BadSignature;
}

// Returns an empty string for an acceptable archive, otherwise the reason, which InstallPending
// logs. Reading through to the end also brings out damage before anything is unpacked.
QString CheckArchive(const QString& path)
{
    Reader a = OpenArchive(path);
    if (!a)
        return QStringLiteral("not a readable tar.gz archive");
    archive_entry* e = nullptr;
    int r;
    while ((r = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK) {
        const QString problem = PathProblem(archive_entry_pathname(e));
        if (!problem.isEmpty())
            return problem;
        if (MakesFolderOfDatabase(QString::fromUtf8(archive_entry_pathname(e)), archive_entry_filetype(e) == AE_IFDIR))
            return QStringLiteral("a folder in place of a database: ") + QString::fromUtf8(archive_entry_pathname(e));
        // Tested before the file type, as in Extract. The link's target is a path inside the
        // archive and follows the same rules as an entry name.
        if (const char* hard = archive_entry_hardlink(e)) {
            const QString p = PathProblem(hard);
            if (!p.isEmpty())
                return QStringLiteral("hard link to ") + p;
            continue;
        }
        const QString name = QString::fromUtf8(archive_entry_pathname(e));
        switch (archive_entry_filetype(e)) {
        case AE_IFREG:
        case AE_IFDIR:
            break;
        case AE_IFLNK: {
            const char* t = archive_entry_symlink(e);
            const QString target = t ? QString::fromUtf8(t) : QString();
            // Stricter than needed to stay inside the folder: "a/../b" is refused although it
            // leads nowhere else.
            if (target.isEmpty() || target.startsWith(QLatin1Char('/')) || HasDotDot(target))
                return QStringLiteral("link %1 to %2").arg(name, target);
            break;
        }
        default:
            return QStringLiteral("special file ") + name;
        }
        archive_read_data_skip(a.get());
    }
    if (r != ARCHIVE_EOF)
        return QStringLiteral("damaged archive: ") + QString::fromUtf8(archive_error_string(a.get()));
    return QString();
}

Result InstallPending()
{
    const QString archivePath = QLatin1String(kArchive);
    if (!QFileInfo::exists(archivePath))
        return Result::None;
    // The signature covers the whole file, so it is verified before libarchive parses any of it.
    if (!Verify(archivePath, archivePath + QStringLiteral(".sig"), QLatin1String(kPublicKey))) {
        LOG(WARNING) << "update archive refused: its signature does not verify; deleted";
        Discard();
        return Result::Refused;
    }
    const QString problem = CheckArchive(archivePath);
    if (!problem.isEmpty()) {
        LOG(WARNING) << "update archive refused: " << problem.toStdString() << "; deleted";
        Discard();
        return Result::Refused;
    }
    const QString staging = QDir::current().absoluteFilePath(QLatin1String(kStaging));
    // An interrupted earlier run may have left its staging folder, and mkdir fails on an existing
    // one.
    RemoveAny(staging);
    Result result = Result::Installed;
    // Up to here the installed files are untouched, so a failure leaves the old installation; once
    // MoveInto has begun there is no way back.
    if (!QDir().mkdir(staging) || !Extract(archivePath, staging)) {
        LOG(ERROR) << "update archive could not be extracted; nothing installed";
        result = Result::Failed;
    } else if (!MoveInto(staging, QDir::currentPath())) {
        LOG(ERROR) << "update archive installed only in part";
        result = Result::Failed;
    } else {
        LOG(INFO) << "update archive installed";
    }
    RemoveAny(staging);
    Discard();
    return result;
}

}  // namespace UpdatePackage
