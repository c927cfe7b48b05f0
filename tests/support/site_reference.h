#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

// Runs a reference tool (lhasa, bsdtar, the site's generator) in folder,
// in a UTF-8 locale; its exit code, or -1 when it crashed or did not end
// within a minute.
int RunTool(const QString& program, const QStringList& arguments, const QString& folder = {});

// What the local site serves, from its own generator
// (tools/site/reference.py), and what the lhasa tool extracts from its
// archives: a reference that shares no code with the program.
class TSiteReference {
public:
    struct Piece {
        int number = 0;
        QString genre, star, title, author, date, time, file;
        int members = 0, size = 0;
    };

    // Writes the reference into folder, for a site of genreRows
    // (serve.py's --genre-rows).
    TSiteReference(const QString& folder, const QString& genreRows);

    // Every piece as its listing row shows it, by number, highest first;
    // empty when the generator could not run.
    const std::vector<Piece>& Pieces() const { return pieces_; }

    // A piece's archive, byte for byte as served; empty for no piece.
    std::string Archive(const QString& file) const;

    // The files of a piece's archive by name, as the lhasa tool extracts
    // them, their Shift_JIS names read by Qt's codec; empty when it cannot.
    const std::map<QString, std::string>& Files(const QString& file);
    // folder holds the files of a piece's archive and nothing else, each
    // as lhasa extracts it.
    bool ExtractedIn(const QString& file, const QString& folder);

private:
    QString folder_;
    std::vector<Piece> pieces_;
    std::map<QString, std::map<QString, std::string>> extracted_;
};
