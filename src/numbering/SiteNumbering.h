#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// How a file's sites are numbered: what a site number means and how it is written.
//
// Every hit and sequon gets a site, an int that orders sites as researchers list
// them:
// - by position (the default): the position of the sequon's N in the text as read,
//   from 0, written from 1;
// - by alignment column (aligned input): the N's column, from 0, written from 1;
// - by reference residue (on a reference): a reference residue's index (from 1, 0
//   before the first residue) times 4096, plus the residue's place in an insertion
//   after it (0 for the residue itself). It is written as the residue's number,
//   with a letter for a place in an insertion: 158, 158a, ... 158z, 158aa.
class SiteNumbering
{
public:
    enum class Mode {
        Position,  // the position in each sequence
        Column,    // the alignment column
        Reference, // the residue of a reference
    };

    // Places in one insertion beyond this share its last key; no protein alignment
    // comes near it.
    static constexpr int insertionBits = 12;
    static constexpr int maxInsertion = (1 << insertionBits) - 1;

    static SiteNumbering positions() { return SiteNumbering(Mode::Position); }
    static SiteNumbering columns() { return SiteNumbering(Mode::Column); }
    // Numbers on a reference whose residue numberingStart (from 1) is number 1.
    // alignedInput says whether the reference is a row of an aligned file, inFile
    // whether it is an item of the file numbered (else read from a file of its own).
    static SiteNumbering onReference(const QString &referenceName, int numberingStart, bool alignedInput,
                                     bool inFile);

    Mode mode() const { return m_mode; }
    bool alignedInput() const { return m_alignedInput || m_mode == Mode::Column; }
    QString referenceName() const { return m_referenceName; }
    int numberingStart() const { return m_numberingStart; }
    bool referenceInFile() const { return m_referenceInFile; }

    // The site of reference residue index (from 0; -1 before the first residue) or
    // of place insertion (from 1) of the insertion after it.
    static int referenceSite(int residueIndex, int insertion)
    {
        return (residueIndex + 1) << insertionBits | (insertion < maxInsertion ? insertion : maxInsertion);
    }
    // The published number of reference residue index (from 0): from 1 at the
    // numbering start, -1, -2, ... before it, no 0. Index -1 (before the first
    // residue) gets the number just before the first residue's: 0 without a
    // numbering start.
    int referenceNumber(int residueIndex) const;

    // The site as written in tables: "158", "158a", "-3", "0b".
    QString label(int site) const;
    void appendLabel(QByteArray &out, int site) const;
    // The site a label names, as label() writes it: the inverse of label(). None
    // for text that label() never writes: a number out of range, a 0 that no
    // residue bears, a sign, leading zeros, upper-case or trailing letters, or
    // letters outside a reference numbering.
    std::optional<int> siteOf(QStringView label) const;

    // One line that names the numbering, for window titles and headers.
    QString description() const;
    // The numbering in words that follow "Sites are numbered": "by position", "by
    // aligned columns", "on reference ACF41834 (A/South Carolina/1/1918) from
    // residue 1"; a reference row of an aligned file adds "(aligned input)".
    QString inWords() const;

private:
    explicit SiteNumbering(Mode mode) : m_mode(mode) {}

    Mode m_mode;
    bool m_alignedInput = false;
    bool m_referenceInFile = false;
    QString m_referenceName;
    int m_numberingStart = 1;
};

// The letters of place (from 1) in an insertion: a ... z, aa, ab, ... (the letters
// of a column heading in a spreadsheet, in lower case).
QByteArray insertionLetters(int place);

// The short name of a reference for titles: the first word holding a "/" (a strain
// name such as A/Aichi/2/1968, without a following "(H3N2)" or brackets around
// it), else the first word, without the header's ">".
QString referenceShortName(const QString &header);

// The first word of a reference's header, without ">": its name as an item.
QString referenceItemName(const QString &header);
// A reference as named to the user: referenceItemName(), then its short name in
// brackets when that is another ("ACF41834 (A/South Carolina/1/1918)", "ref").
QString referenceLabel(const QString &header);

// What a reading says when strains align poorly to its reference: "2 of 7 strains
// align poorly to reference REF40: ...", one sentence and a second on what follows.
QString poorAlignmentWarning(int poorlyAligned, int strains, const SiteNumbering &numbering);
