#pragma once
// Signed program updates: an archive is taken only with a detached Ed25519
// signature "<archive>.sig" (64 bytes over the whole archive) that verifies
// against the installation's public key "update.pub" (PEM).

#include <QString>

namespace UpdatePackage {

// The archive placed by the settings screen, installed at the next start.
inline constexpr const char* kArchive = "newupdate.tar.gz";
inline constexpr const char* kPublicKey = "update.pub";

// True when `sigFile` holds a valid signature of `file` under the key in
// `keyFile`. A missing or unreadable file, a key of another kind or a
// signature of another length all give false.
bool Verify(const QString& file, const QString& sigFile, const QString& keyFile);

// Why an archive is refused before anything is written; empty when every
// entry may be extracted. Absolute paths, ".." elements, device, FIFO and
// socket entries, and links whose target is absolute or holds ".." refuse it.
QString CheckArchive(const QString& archive);

enum class Result { None, Installed, Refused, Failed };

// Installs "./newupdate.tar.gz" into the working directory when it verifies
// again: extracted in process into a hidden staging folder, without group or
// other write bits, then moved into place. Archive and signature are removed
// whatever happens; a refused archive leaves a line in the program log.
Result InstallPending();

}  // namespace UpdatePackage
