#pragma once
// Signed program updates: an archive is taken only with a detached Ed25519
// signature "<archive>.sig" (64 bytes over the whole archive) that verifies
// against the installation's public key "update.pub" (PEM).

#include <QString>

namespace UpdatePackage {

// The archive placed by the settings screen, installed at the next start.
inline constexpr const char* kArchive = "newupdate.tar.gz";
inline constexpr const char* kPublicKey = "update.pub";

// Far above any real update (program, databases, pictures, sounds): a larger
// file on the stick is refused before any of it is read.
inline constexpr qint64 kMaxArchiveBytes = 512LL * 1024 * 1024;

enum class Verdict { Good, TooLarge, BadSignature };

// Whether `sigFile` holds a valid signature of `file` under the key in
// `keyFile`. A missing or unreadable file, a key of another kind or a
// signature of another length are a bad signature; an archive above
// kMaxArchiveBytes is too large. The archive is mapped, never copied into
// memory; one on another device (the stick) is first copied to an unnamed
// file of the working directory. Reentrant: a chooser calls it on a worker
// thread, since a large archive on a slow stick takes seconds.
Verdict Check(const QString& file, const QString& sigFile, const QString& keyFile);
inline bool Verify(const QString& file, const QString& sigFile, const QString& keyFile)
{
    return Check(file, sigFile, keyFile) == Verdict::Good;
}

// Why an archive is refused before anything is written; empty when every
// entry may be extracted. Absolute paths, ".." elements, device, FIFO and
// socket entries, links whose target is absolute or holds "..", and a folder
// where a database of the installation stands ("PARAM.db", "SN.db",
// "RECORD.db") refuse it.
QString CheckArchive(const QString& archive);

enum class Result { None, Installed, Refused, Failed };

// Installs "./newupdate.tar.gz" into the working directory when it verifies
// again: extracted in process into a hidden staging folder, without group or
// other write bits, then moved into place. Archive and signature are removed
// whatever happens; a refused archive leaves a line in the program log.
Result InstallPending();

}  // namespace UpdatePackage
