#pragma once

#include <QFileInfo>
#include <QString>

#include <string>

namespace orvel {

// A catalogue piece as its road (fetch, save, extraction) takes it: its
// number and archive name as the catalogue has them, its title for the
// user's words, and where its archive and its folder are on disk, worked
// out and checked once when the piece is taken.
struct TPiece {
    std::string number;
    std::string file;
    QString title;
    QString archive;
    QString folder;

    // Its archive is in its place (never, for a name that has none).
    bool ArchiveOnDisk() const { return !archive.isEmpty() && QFileInfo(archive).isFile(); }
};

} // namespace orvel
