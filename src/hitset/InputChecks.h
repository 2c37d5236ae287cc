#pragma once

#include "SequonScanner.h"

#include <QByteArrayView>

// Checks of what a reading found that say why a file gives fewer sequons than its
// reader may expect. They change no result: the window tells the user.

// Whether a sequence holds a lower-case ASCII letter.
bool hasLowerCase(QByteArrayView sequence);

// Whether lower case hides sequons of the sequence: written in upper case it has
// more. Sequons are found in upper-case letters only.
bool lowerCaseHidesSequons(QByteArrayView sequence, bool asciiSequence, const SequonScanner &scanner,
                           SequonScan *scratch);

// Whether the text of an item read without any header looks like something other
// than residues: it holds a tab or a comma, or more than 5 % of its characters are
// neither letters nor the stop and gap marks (*, -, .).
bool looksLikeOtherText(QByteArrayView sequence);

// Whether a sequence holds no ASCII letter: no residue at all (empty, or gaps,
// stops and blanks alone).
bool holdsNoResidues(QByteArrayView sequence);
