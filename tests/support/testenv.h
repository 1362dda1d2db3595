#pragma once
// The test rig: every test program runs in a fresh copy of the staged
// installation folder, with its own sandbox, on the offscreen platform.

#include <QString>
#include <QStringList>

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

// Removes this program's scratch installation folders (at the end of a run).
void removeScratch();

// Removes the global state a main window leaves behind (boxes, records,
// connections), so that a test can build another one.
void resetGlobals();

}  // namespace TestEnv
