#pragma once
// The test rig: every test program runs in a fresh copy of the staged
// installation folder, with its own sandbox, on the offscreen platform.

#include <QString>
#include <QStringList>

#include <functional>

class QSqlQuery;

namespace TestEnv {

// The current installation folder of this test program (absolute).
QString installDir();

// Makes a new fresh copy of the installation folder and changes into it.
QString freshInstall();

// The sandbox of the current installation folder.
QString sandbox();

// Lines of a sandbox log ("actions.log", "led.log"); empty when missing.
QStringList sandboxLog(const QString& name);

// Runs a SQL query on a database file of the installation and returns the rows,
// each row's columns joined by '|'.
QStringList queryRows(const QString& dbFile, const QString& sql);

// A save of stored data, run on the statement object it is given.
using SaveFn = std::function<void(QSqlQuery&)>;

// Runs `save` once on a connection of its own to "PARAM.db".
void SaveOnConnection(const QString& connection, const SaveFn& save);

// For a forked child that is killed in the middle of a save: opens a
// connection of its own, tells `readyFd`, then runs `first` and `second` in
// turn until it is killed.
[[noreturn]] void SaveForever(int readyFd, const SaveFn& first, const SaveFn& second);

// A second process holding a lock on a database file: it runs `statements`
// (for example "BEGIN EXCLUSIVE") on a connection of its own and returns its
// pid once it holds the lock; it keeps it for `holdMs`, commits and ends.
int HoldLock(const QString& dbFile, const QStringList& statements, int holdMs);

// Waits for a process of HoldLock to end; true when all its statements ran.
bool WaitHolder(int pid);

// The folder of the program log (glog) of this test program.
QString programLogDir();

// The lines of the program log written so far.
QStringList programLog();

// The folder of this program's sound device: its ALSA configuration
// ("asound.conf") and the files the "default" device writes.
QString soundDir();

// Removes this program's scratch installation folders (at the end of a run).
void removeScratch();

// Removes the global state a main window leaves behind (boxes, records,
// connections), so that a test can build another one.
void resetGlobals();

}  // namespace TestEnv
