#pragma once

#include "PeptideMass.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

// How the tables, the views and the batch command write numbers: one writer per kind,
// so that a number reads the same in every file and view.

// The most characters a writer below puts at `at`.
constexpr size_t numberRoom = 32;
// What a table writes where a row has no such number (a peptide without a mass).
constexpr char noNumber[] = "NA";

// n as decimal digits; returns the text's end.
char *writeInteger(char *at, qint64 n);
void appendInteger(QByteArray &out, qint64 n);

// A percentage with six significant digits, an exact tie rounded away from zero, as
// the tables write shares.
QString percentNumber(double percent);

// numerator / denominator, exactly, with four decimals: the nearest, and an exact tie
// away from zero. The denominator is positive and below 10^14.
char *writeFourDecimals(char *at, qint64 numerator, qint64 denominator);

// A mass in micro-daltons, or an m/z, as the tables write them: four decimals of the
// exact value, rounded as writeFourDecimals() does.
char *writeMass(char *at, qint64 mass);
char *writeMass(char *at, PeptideMass::Mz mz);
QByteArray massNumber(qint64 mass);
QByteArray massNumber(PeptideMass::Mz mz);
