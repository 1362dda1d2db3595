#pragma once
// The one door to the machine: shell-level commands, the clock and system files.
//
// A device build (MOULD_DEVICE_BUILD) acts on the real system. Every other build
// acts on a sandbox folder (MOULD_SANDBOX, default "./sandbox") that stands in for
// the system root: each action is appended to <sandbox>/actions.log and system
// files are read and written under the sandbox.

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QProcess;

namespace SysAction {

// Runs `program` with `args` as separate arguments (never through a shell) and
// waits for it. Returns its exit status, or -1 when it could not be run.
int run(const QString& program, const QStringList& args = {});

// Starts `program` with `args` as separate arguments (never through a shell)
// and returns the running child, owned by `parent`, without waiting; null when
// it could not be started. The line goes to actions.log off the device as for
// run(); the child is started there too, so only our own programs may be given.
QProcess* start(const QString& program, const QStringList& args, QObject* parent);

// Copies the file `source` (a path of the program, not mapped) to `target`,
// an absolute system path: a file, or a folder ending in "/" that keeps the
// source's name, as "cp -f" would. The target is replaced atomically by a
// file of permission bits `mode`, whatever mode an earlier one had, so a
// secret never lies readable. Off the device the target is under the sandbox
// (its folder made when missing) and "cp -f <source> <target>" goes to
// actions.log. True when the copy is in place.
bool copy(const QString& source, const QString& target, int mode = 0644);

// Writes `bytes` to `path` by replacing it atomically with a file of mode
// `mode` (the folder must exist). True when the new file is in place.
bool writeFileAtomic(const QString& path, const QByteArray& bytes, int mode);

// Sets the system clock to local time `t`. True on success.
bool setClock(const QDateTime& t);

// Maps an absolute system path ("/etc/network/interfaces", "/proc/mounts",
// "/dev/led") to where it lives: itself on the device, under the sandbox otherwise.
QString sysPath(const QString& absolutePath);

// True in a device build.
bool isDevice();

// The sandbox folder (absolute); empty in a device build.
QString sandboxDir();

// In the sandbox, "reboot" and "init 0" end the process one second later, as the
// system would. Tests that run the program in their own process turn that off.
void setEndProcessOnShutdown(bool end);

// The line written to actions.log for one action (exposed for tests).
QString formatActionLine(const QString& program, const QStringList& args);

// --- queries: programs whose output is read ---

struct QueryResult {
    int status = -1;       // exit status; -1 when it could not be run or did not end in time
    QByteArray output;     // what it wrote to its standard output
};

// Runs `program` with `args` as separate arguments (never through a shell),
// waits at most `timeoutMs` and gives its status and output. Off the device the
// line is logged as for run() and the answer is the file
// <sandbox>/answers/<line with blanks and "/" as "_"> with status 0 (missing:
// status 1, no output), given after the seconds in "<same name>.delay" when
// that file exists. Blocks: call it off the GUI thread.
QueryResult query(const QString& program, const QStringList& args, int timeoutMs);

// The IPv4 address of every interface but "lo" (the last one listed wins for
// an interface with several); false when the list cannot be obtained. Off the
// device the list is <sandbox>/ifaddrs, one "<name> <address>" a line.
bool ipv4Addresses(QMap<QString, QString>& addresses);

}  // namespace SysAction
