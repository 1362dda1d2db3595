#pragma once
// File work of the parameter groups and the USB export: names, tree copies
// and removals. All paths are handed to Qt's file functions, never to a shell.

#include <QString>
#include <QStringList>

namespace ParaGroup {

// A group name is one folder name inside "./paraGroup": not empty, not
// starting with "." (hidden, "." and ".."), no "/", "\" or control
// characters, at most 255 UTF-8 bytes.
bool ValidName(const QString& name);

// Copies the folder `source` to `target` (made when missing) with everything
// in it, overwriting files; links are left out (never followed). Entries whose absolute
// path is in `skip` are left out, and so is `target` itself when it lies
// inside `source`. True when every entry was copied.
bool CopyTree(const QString& source, const QString& target, const QStringList& skip = {});

// Copies one file over `target` (an earlier file there is replaced).
bool CopyFileOver(const QString& source, const QString& target);


// Removes every entry inside `folder`, keeping the folder.
bool EmptyFolder(const QString& folder);

}  // namespace ParaGroup
