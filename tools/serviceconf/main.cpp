// makeserviceconf <file>: writes the hash of the default service code.

#include "core/password.h"
#include "kit/servicecode.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

// Exits with 2 for wrong arguments and 1 when hashing or writing fails. The hash is checked
// against the code before the file is opened, and QSaveFile replaces the target only on commit, so
// a failed run keeps the previous file.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeserviceconf <file>\n");
        return 2;
    }
    const QByteArray hash = HashPassword(QString::fromLatin1(ServiceCode::defaultCode()));
    if (!IsHashedPassword(hash) || !VerifyPassword(hash, QString::fromLatin1(ServiceCode::defaultCode()))) {
        std::fprintf(stderr, "makeserviceconf: the hash does not verify\n");
        return 1;
    }
    QSaveFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(hash + '\n') < 0 || !f.commit()) {
        std::fprintf(stderr, "makeserviceconf: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
