#pragma once
// Update archives for the tests: a tar.gz written entry by entry (so even
// entries no packer would make can be had), an Ed25519 key pair and its
// detached signature.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace SignedArchive {

struct Entry {
    QString path;
    char kind = 'f';          // f file, d folder, l symlink, h hard link, c character device
    QByteArray data;          // file content, or the link's target
    int mode = 0644;
};

inline bool WriteTarGz(const QString& file, const QVector<Entry>& entries)
{
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    if (archive_write_open_filename(a, QFile::encodeName(file).constData()) != ARCHIVE_OK) {
        archive_write_free(a);
        return false;
    }
    bool ok = true;
    for (const Entry& e : entries) {
        archive_entry* en = archive_entry_new();
        archive_entry_set_pathname(en, e.path.toUtf8().constData());
        archive_entry_set_perm(en, e.mode);
        switch (e.kind) {
        case 'd':
            archive_entry_set_filetype(en, AE_IFDIR);
            break;
        case 'l':
            archive_entry_set_filetype(en, AE_IFLNK);
            archive_entry_set_symlink(en, e.data.constData());
            break;
        case 'h':
            archive_entry_set_filetype(en, AE_IFREG);
            archive_entry_set_hardlink(en, e.data.constData());
            break;
        case 'c':
            archive_entry_set_filetype(en, AE_IFCHR);
            archive_entry_set_rdev(en, makedev(1, 3));
            break;
        default:
            archive_entry_set_filetype(en, AE_IFREG);
            archive_entry_set_size(en, e.data.size());
        }
        ok = archive_write_header(a, en) == ARCHIVE_OK && ok;
        if (e.kind == 'f' && !e.data.isEmpty())
            ok = archive_write_data(a, e.data.constData(), static_cast<size_t>(e.data.size())) == e.data.size() && ok;
        archive_entry_free(en);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// A fresh key pair; the public half is written as PEM to `publicPem`.
inline EVP_PKEY* MakeKey(const QString& publicPem)
{
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (!ctx || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &key) != 1)
        key = nullptr;
    EVP_PKEY_CTX_free(ctx);
    if (!key)
        return nullptr;
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* p = nullptr;
    const long n = BIO_get_mem_data(bio, &p);
    QFile f(publicPem);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(p, n);
    BIO_free(bio);
    return key;
}

// Writes the detached signature of `file` to `file`.sig.
inline bool Sign(EVP_PKEY* key, const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = in.readAll();
    unsigned char sig[64];
    size_t len = sizeof sig;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1
        && EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char*>(data.constData()),
                          static_cast<size_t>(data.size()))
            == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok || len != 64)
        return false;
    QFile out(file + QStringLiteral(".sig"));
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && out.write(reinterpret_cast<const char*>(sig), 64) == 64;
}

}  // namespace SignedArchive
