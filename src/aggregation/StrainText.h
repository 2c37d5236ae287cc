#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

class HitSet;
class WorkControl;

// Every strain's name and note as one text to search by substring, case folded: a
// million strains with short headers give some twenty megabytes, which a search
// runs through in a few dozen milliseconds.
struct StrainText
{
    // Each strain's name, a line break, its note and a line break, folded.
    QByteArray text;
    std::vector<qsizetype> start; // strainCount() + 1 offsets into text
    // False when the file could not be read to its end as it was: the strains from
    // there on are found by their names alone.
    bool notesRead = true;

    int strainCount() const { return int(start.size()) - 1; }

    struct Match
    {
        int strain = -1; // -1: no strain matches
        int rank = 0;    // among the matching strains in file order, from 1
        int count = 0;   // how many strains match
    };
    // The first strain at or after `from` whose name or note holds query (folded by
    // foldQuery()), else the first one before it; nullopt when control asked to
    // stop first. An empty query matches nothing.
    std::optional<Match> find(QByteArrayView query, int from, WorkControl *control = nullptr) const;

    // Takes the names from the hit set and reads the notes of its file, record by
    // record (the file the set was read from, unchanged); nullopt when control asked
    // to stop first.
    static std::optional<StrainText> read(const QString &fileName, const HitSet &hits,
                                          WorkControl *control = nullptr);

    // How names, notes and queries are folded: ASCII text to lower case, other text
    // by Unicode case folding. A query loses its line breaks, which no name or note
    // holds.
    static QByteArray fold(QByteArrayView utf8);
    static QByteArray foldQuery(const QString &query);
};
