#pragma once

#include "SiteNumbering.h"

#include <QString>

// How the sites of a reading are to be numbered, as the user asked.
struct NumberingRequest
{
    bool aligned = false;   // the file is a multiple alignment
    QString reference;      // an item's name (with or without ">"), or a FASTA file; empty: none
    int numberingStart = 1; // the reference residue numbered 1, from 1

    bool isPlain() const { return !aligned && reference.isEmpty(); }
    // The numbering asked for, as far as it is known before any file is read with
    // it: a reference file is named by its file name, a reference item by its name.
    SiteNumbering numbering() const;
};

// A reference sequence as found for a request.
struct ReferenceSequence
{
    QString name;        // its header (name and note), with ">" when it has one
    QString text;        // as written, gaps and all
    bool inFile = false; // an item of the file read, and counted as one of its strains
};

// Finds the reference of a request: the first item of fileName whose name is
// request.reference with or without its ">", else the first record of a FASTA file
// of that path. False with *error saying why when there is neither. fileName "-"
// is standard input, which cannot be read twice: the reference must be a file.
bool findReference(const QString &fileName, const QString &reference, ReferenceSequence *found,
                   QString *error);
